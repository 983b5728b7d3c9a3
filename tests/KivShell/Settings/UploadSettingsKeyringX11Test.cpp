// The Upload page's secret against keyrings that misbehave, on a private session bus with real
// key presses: one that never answers, one whose collection stays locked, and GNOME Keyring itself
// with its password prompt cancelled. Typing the secret once froze the program for good (a keyring
// call and its password prompt on the GUI thread, per keystroke); now the GUI thread keeps
// answering, the page says what happened and the typed secret stays in the field.
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/Uploads/Keychain.h"
#include "KivShell/Settings/SettingsField.h"
#include "KivShell/Settings/UploadSettingsView.h"
#include "PrivateBus.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>
#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>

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

// How long the calling thread has waited for a processor, in all (0 where the kernel does not say).
qint64 queuedMs()
{
    QFile stats(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stats.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = stats.readAll().simplified().split(' ');
    return fields.size() >= 2 ? fields[1].toLongLong() / 1'000'000 : 0;
}

// A keyring call on the GUI thread stalls it for as long as the keyring takes: the silent keyring
// (3 s), the prompt held on the screen (1.5 s). A turn that long is that fault; shorter ones are a
// cold or busy machine (the first paint of the page, fonts read from the disk) and say nothing.
constexpr qint64 longestTurnMs = 1000;

struct Turns {
    bool reached = false;
    // The longest turn of the event loop.
    qint64 longestMs = 0;
};

// Runs the GUI thread's event loop until `condition` holds and says how long its longest turn took.
// A keyring call on the GUI thread shows as one long turn, also when the call runs an event loop
// of its own while it waits (a synchronous keyring call does: timers still fire inside it, but
// nothing outside it, a quit included, goes on). Time the thread only waited for a processor,
// the machine being busy elsewhere, does not count.
Turns runUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    Turns turns;
    QDeadlineTimer deadline(timeout);
    QElapsedTimer turn;
    while (!(turns.reached = condition()) && !deadline.hasExpired()) {
        const qint64 queued = queuedMs();
        turn.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        turns.longestMs = std::max(turns.longestMs, turn.elapsed() - (queuedMs() - queued));
        QThread::msleep(1);
    }
    return turns;
}

// The user's hand on a thread of its own: the keys go on while the GUI thread only runs its
// event loop (starting a program from the GUI thread would stall it by itself). After the strokes
// it does `then` (whether that went well), when given.
class Hand {
public:
    explicit Hand(QList<QStringList> strokes, std::function<bool()> then = {})
        : worker([this, strokes = std::move(strokes), then = std::move(then)] {
            for (const QStringList& stroke : strokes)
                pressed = pressed && QProcess::execute(QStringLiteral("xdotool"), stroke) == 0;
            if (then)
                pressed = pressed && then();
            finished = true;
        })
    { }
    ~Hand() { worker.join(); }
    Hand(const Hand&) = delete;
    Hand& operator=(const Hand&) = delete;
    bool done() const { return finished; }
    bool succeeded() const { return pressed; }

private:
    std::atomic<bool> pressed { true };
    std::atomic<bool> finished { false };
    std::thread worker;
};

// Cancels the keyring's own prompt as a user does, with Escape, once it is on the screen, until it
// has gone (a press that comes before the prompt has the keyboard goes nowhere); whether it came
// and went.
bool cancelKeyringPrompt()
{
    constexpr auto promptHeld = std::chrono::milliseconds(1500);
    bool seen = false;
    for (int attempt = 0; attempt < 120; ++attempt) {
        QProcess find;
        find.start(QStringLiteral("xdotool"),
            { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                QStringLiteral("gcr-prompter") });
        find.waitForFinished(10000);
        const QByteArray shown = find.readAllStandardOutput().trimmed();
        if (shown.isEmpty() && seen)
            return true;
        if (!shown.isEmpty()) {
            // Held on the screen a while first: a keyring call made on the GUI thread would stall
            // it for all that time, far beyond any turn a busy machine makes.
            if (!seen)
                std::this_thread::sleep_for(promptHeld);
            seen = true;
            QProcess::execute(QStringLiteral("xdotool"),
                { QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                    QString::fromLatin1(shown.split('\n').constFirst()), QStringLiteral("key"),
                    QStringLiteral("Escape") });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return false;
}

struct Keyring {
    const char* mode;
    const char* says;
    bool readFails = true;
};

void PrintTo(const Keyring& keyring, std::ostream* out)
{
    *out << keyring.mode;
}

// The bus lives as long as this process: the keyring library keeps its connection to the end, and
// a session bus that goes away ends the process. Every keyring of these tests answers on it.
const PrivateBus& sharedBus()
{
    static PrivateBus* const bus = new PrivateBus;
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toUtf8());
    return *bus;
}

QProcessEnvironment onBus(const PrivateBus& bus)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    return environment;
}

void startOnBus(
    QProcess& process, const PrivateBus& bus, const QString& program, const QStringList& arguments)
{
    process.setProcessEnvironment(onBus(bus));
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process.start(program, arguments);
}

void stop(QProcess& process)
{
    process.kill();
    process.waitForFinished(3000);
}

} // namespace UploadSettingsKeyringX11TestLocal

// The Upload page on the screen, its secret field ready for the keys.
class UploadPageX11Test : public ::testing::Test {
protected:
    UploadSettingsView& page() { return *shown; }

    void showPage()
    {
        shown = std::make_unique<UploadSettingsView>(environment);
        shown->resize(720, 900);
        shown->show();
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return shown->windowHandle() && shown->windowHandle()->isExposed(); }));
    }

    // Our window active (as the user's click makes it) and the focus in the secret field, so that
    // the keys typed reach it.
    void focusSecretField()
    {
        ASSERT_TRUE(UploadSettingsKeyringX11TestLocal::xdotool(
            { QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(shown->winId()) }));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return shown->isActiveWindow(); }));
        shown->secretField()->setFocus();
        ASSERT_TRUE(shown->secretField()->hasFocus());
    }

private:
    SettingsWindowController::Environment environment;
    std::unique_ptr<UploadSettingsView> shown;
};

class UploadSettingsKeyringX11Test
    : public UploadPageX11Test,
      public ::testing::WithParamInterface<UploadSettingsKeyringX11TestLocal::Keyring> { };

class UploadSettingsRealKeyringX11Test : public UploadPageX11Test { };

TEST_P(UploadSettingsKeyringX11Test, TypingTheSecretKeepsTheGuiAnsweringAndSaysWhatTheKeyringDid)
{
    using namespace UploadSettingsKeyringX11TestLocal;
    const PrivateBus& bus = sharedBus();
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    QProcess keyring;
    startOnBus(keyring, bus, QStringLiteral(FAKE_SECRET_SERVICE), { QString::fromLatin1(GetParam().mode) });
    ASSERT_TRUE(keyring.waitForStarted());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return keyring.canReadLine(); }, std::chrono::seconds(10)));
    ASSERT_EQ(keyring.readLine().trimmed(), QByteArray("ready"));

    Keychain::setTimeout(std::chrono::seconds(3));
    ASSERT_NO_FATAL_FAILURE(showPage());
    UploadSettingsView& page = this->page();
    // The read when the page opened answers too, without a stall; a keyring with nothing in it
    // has nothing to say then.
    if (GetParam().readFails) {
        ASSERT_TRUE(
            TestSupport::waitUntil([&] { return page.secretNote()->isVisible(); }, std::chrono::seconds(8)));
        EXPECT_TRUE(page.secretNote()->text().startsWith(QString::fromUtf8(GetParam().says)))
            << page.secretNote()->text().toStdString();
    } else {
        QByteArray calls;
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] {
                calls += keyring.readAllStandardError();
                return calls.contains("SearchItems");
            },
            std::chrono::seconds(8)));
    }

    page.secretNote()->clear();
    ASSERT_NO_FATAL_FAILURE(focusSecretField());

    // Types the secret, then leaves the field, which stores it once.
    const Hand hand({ { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"),
                          QStringLiteral("wJalrXUtnFEMI") },
        { QStringLiteral("keydown"), QStringLiteral("Tab"), QStringLiteral("sleep"), QStringLiteral("0.15"),
            QStringLiteral("keyup"), QStringLiteral("Tab") } });
    const Turns typing = runUntil([&] { return hand.done(); }, std::chrono::seconds(20));
    ASSERT_TRUE(typing.reached && hand.succeeded());
    const Turns answer
        = runUntil([&] { return page.secretNote()->text().contains(QStringLiteral("stays in this field")); },
            std::chrono::seconds(8));
    ASSERT_TRUE(answer.reached) << page.secretNote()->text().toStdString();
    EXPECT_LT(std::max(typing.longestMs, answer.longestMs), longestTurnMs) << "the GUI thread stalled";

    EXPECT_TRUE(page.secretNote()->text().startsWith(QString::fromUtf8(GetParam().says)))
        << page.secretNote()->text().toStdString();
    EXPECT_EQ(page.secretField()->text(), QStringLiteral("wJalrXUtnFEMI")) << "the typed secret is kept";
    stop(keyring);
}

// GNOME Keyring itself, with no keyring yet, and its own password prompt on the screen: storing
// the first secret asks for a new keyring's password, and the user cancels. The page says that
// the keyring was not unlocked (not that none answered), and the GUI thread keeps answering while
// the prompt comes and goes.
TEST_F(UploadSettingsRealKeyringX11Test, CancellingTheNewKeyringPromptKeepsTheGuiAnsweringAndSaysSo)
{
    using namespace UploadSettingsKeyringX11TestLocal;
    const QString prompter = QStringLiteral("/usr/libexec/gcr-prompter");
    ASSERT_TRUE(QFile::exists(prompter)) << "install gcr (GNOME Keyring's prompt)";
    const PrivateBus& bus = sharedBus();
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    const auto owned = [&bus](const QString& name) {
        QProcess ask;
        ask.setStandardOutputFile(QProcess::nullDevice());
        ask.setStandardErrorFile(QProcess::nullDevice());
        ask.start(QStringLiteral("dbus-send"),
            { QStringLiteral("--bus=") + bus.address(), QStringLiteral("--print-reply"),
                QStringLiteral("--dest=") + name, QStringLiteral("/"),
                QStringLiteral("org.freedesktop.DBus.Peer.Ping") });
        return ask.waitForFinished(5000) && ask.exitStatus() == QProcess::NormalExit && ask.exitCode() == 0;
    };
    QProcess prompt;
    startOnBus(prompt, bus, prompter, {});
    ASSERT_TRUE(prompt.waitForStarted());
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess keyring;
    QProcessEnvironment environment = onBus(bus);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    // Its own control socket: a keyring already running for the session would otherwise be found
    // through it and asked to serve in its place.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    environment.remove(QStringLiteral("GNOME_KEYRING_CONTROL"));
    keyring.setProcessEnvironment(environment);
    keyring.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    keyring.start(QStringLiteral("gnome-keyring-daemon"),
        { QStringLiteral("--start"), QStringLiteral("--foreground"),
            QStringLiteral("--components=secrets") });
    ASSERT_TRUE(keyring.waitForStarted()) << "install gnome-keyring";
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return owned(QStringLiteral("org.gnome.keyring.SystemPrompter")); }, std::chrono::seconds(20)));
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return owned(QStringLiteral("org.freedesktop.secrets")); }, std::chrono::seconds(20)));

    // Long enough for the prompt to come up and be answered on a busy machine.
    Keychain::setTimeout(std::chrono::seconds(30));
    ASSERT_NO_FATAL_FAILURE(showPage());
    ASSERT_NO_FATAL_FAILURE(focusSecretField());
    UploadSettingsView& page = this->page();

    // Types the secret and leaves the field; the keyring's prompt comes up, and the user cancels it.
    const Hand hand({ { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"),
                          QStringLiteral("wJalrXUtnFEMI") },
                        { QStringLiteral("key"), QStringLiteral("Tab") } },
        cancelKeyringPrompt);
    const Turns answer = runUntil(
        [&] {
            return hand.done() && page.secretNote()->text().contains(QStringLiteral("stays in this field"));
        },
        std::chrono::seconds(40));
    ASSERT_TRUE(answer.reached && hand.succeeded()) << page.secretNote()->text().toStdString();
    EXPECT_LT(answer.longestMs, longestTurnMs) << "the GUI thread stalled";
    EXPECT_TRUE(page.secretNote()->text().startsWith(QStringLiteral("The keyring was not unlocked")))
        << page.secretNote()->text().toStdString();
    EXPECT_EQ(page.secretField()->text(), QStringLiteral("wJalrXUtnFEMI")) << "the typed secret is kept";
    stop(keyring);
    stop(prompt);
}

INSTANTIATE_TEST_SUITE_P(Keyrings, UploadSettingsKeyringX11Test,
    ::testing::Values(
        UploadSettingsKeyringX11TestLocal::Keyring { "silent", "The keyring did not answer in time." },
        UploadSettingsKeyringX11TestLocal::Keyring { "locked", "The keyring was not unlocked" },
        // A keyring answered: it said no by the user's hand, it did not fail to answer.
        UploadSettingsKeyringX11TestLocal::Keyring { "empty", "The keyring was not unlocked", false }),
    [](const ::testing::TestParamInfo<UploadSettingsKeyringX11TestLocal::Keyring>& info) {
        return std::string(info.param.mode);
    });
