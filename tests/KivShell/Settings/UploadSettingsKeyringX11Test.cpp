// The Upload page's secret against keyrings that misbehave, on a private session bus with real
// key presses: one that never answers and one whose collection stays locked. Typing the secret
// once froze the program for good (a keyring call and its password prompt on the GUI thread, per
// keystroke); now the GUI thread keeps answering, the page says what happened and the typed
// secret stays in the field.
#include "KivKit/Keychain.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivShell/Settings/SettingsField.h"
#include "KivShell/Settings/UploadSettingsView.h"
#include "PrivateBus.h"
#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <csignal>

namespace UploadSettingsKeyringX11TestLocal {

bool xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForStarted())
        return false;
    TestSupport::waitUntil(
        [&tool] { return tool.state() == QProcess::NotRunning; }, std::chrono::seconds(20));
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// The longest time the GUI thread went without running a 10 ms timer, once started.
class StallProbe {
public:
    StallProbe()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (clock.isValid())
                longest = std::max(longest, clock.restart() - 10);
            else
                clock.start();
        });
        timer.start();
    }
    qint64 longestStallMs() const { return longest; }

private:
    QTimer timer;
    QElapsedTimer clock;
    qint64 longest = 0;
};

struct Keyring {
    const char* mode;
    const char* says;
};

void PrintTo(const Keyring& keyring, std::ostream* out)
{
    *out << keyring.mode;
}

} // namespace UploadSettingsKeyringX11TestLocal

class UploadSettingsKeyringX11Test
    : public ::testing::TestWithParam<UploadSettingsKeyringX11TestLocal::Keyring> { };

TEST_P(UploadSettingsKeyringX11Test, TypingTheSecretKeepsTheGuiAnsweringAndSaysWhatTheKeyringDid)
{
    using namespace UploadSettingsKeyringX11TestLocal;
    // The bus lives as long as this process: the keyring library keeps its connection to the end,
    // and a session bus that goes away ends the process.
    static PrivateBus* const bus = new PrivateBus;
    ASSERT_FALSE(bus->address().isEmpty()) << "dbus-daemon did not start";
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toUtf8());
    QProcess keyring;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus->address());
    keyring.setProcessEnvironment(environment);
    keyring.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    keyring.start(QStringLiteral(FAKE_SECRET_SERVICE), { QString::fromLatin1(GetParam().mode) });
    ASSERT_TRUE(keyring.waitForStarted());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return keyring.canReadLine(); }, std::chrono::seconds(10)));
    ASSERT_EQ(keyring.readLine().trimmed(), QByteArray("ready"));

    Keychain::setTimeout(std::chrono::seconds(3));
    SettingsWindowController::Environment none;
    UploadSettingsView page(none);
    page.resize(720, 900);
    page.show();
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return page.windowHandle() && page.windowHandle()->isExposed(); }));
    // The read when the page opened answers too, without a stall.
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return page.secretNote()->isVisible(); }, std::chrono::seconds(8)));
    EXPECT_TRUE(page.secretNote()->text().startsWith(QString::fromUtf8(GetParam().says)))
        << page.secretNote()->text().toStdString();

    page.secretNote()->clear();
    const StallProbe probe;
    const QString window = QString::number(page.winId());
    ASSERT_TRUE(xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), window }));
    page.secretField()->setFocus();
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    ASSERT_TRUE(page.secretField()->hasFocus());
    ASSERT_TRUE(xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"),
        QStringLiteral("wJalrXUtnFEMI") }));
    // Leaving the field stores the secret, once.
    ASSERT_TRUE(xdotool({ QStringLiteral("keydown"), QStringLiteral("Tab"), QStringLiteral("sleep"),
        QStringLiteral("0.15"), QStringLiteral("keyup"), QStringLiteral("Tab") }));
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return page.secretNote()->text().contains(QStringLiteral("stays in this field")); },
        std::chrono::seconds(8)));

    EXPECT_TRUE(page.secretNote()->text().startsWith(QString::fromUtf8(GetParam().says)))
        << page.secretNote()->text().toStdString();
    EXPECT_EQ(page.secretField()->text(), QStringLiteral("wJalrXUtnFEMI")) << "the typed secret is kept";
    EXPECT_LE(probe.longestStallMs(), 50) << "the GUI thread stalled";
    keyring.kill();
    keyring.waitForFinished(3000);
}

INSTANTIATE_TEST_SUITE_P(Keyrings, UploadSettingsKeyringX11Test,
    ::testing::Values(
        UploadSettingsKeyringX11TestLocal::Keyring { "silent", "The keyring did not answer in time." },
        UploadSettingsKeyringX11TestLocal::Keyring { "locked", "The keyring is locked." }),
    [](const ::testing::TestParamInfo<UploadSettingsKeyringX11TestLocal::Keyring>& info) {
        return std::string(info.param.mode);
    });
