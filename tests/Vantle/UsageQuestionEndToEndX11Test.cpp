// The first capture of a fresh profile in the real program on an X server with a window manager:
// neither the welcome window nor a question takes the editor's keyboard.
#include "KivKit/Settings/AppSettings.h"
#include "Platform/UserDefaults.h"
#include "Platform/X11Windows.h"
#include "TestDesktop.h"
#include "TestSupport.h"
#include "tests/Vantle/support/AppUnderTest.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace UsageQuestionEndToEndX11TestLocal {

using VantleTest::ProgramWindow;

const QString welcomeDoneKey = QStringLiteral("shell.welcomeDone");
const QString usageCountsKey = QStringLiteral("privacy.analytics");
const QString capturesKey = QStringLiteral("growth.captures");

// The question: a dialog of the program titled as the program (a toast carries the title too, but
// is no dialog).
bool isDialog(quint64 window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
        { QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_WINDOW_TYPE") });
    xprop.waitForFinished(5000);
    return QString::fromUtf8(xprop.readAllStandardOutput())
        .contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DIALOG"));
}

std::optional<ProgramWindow> usageQuestion()
{
    for (const ProgramWindow& window : VantleTest::visibleProgramWindows()) {
        if (VantleTest::windowName(window.id) == QStringLiteral("Vantle") && isDialog(window.id))
            return window;
    }
    return std::nullopt;
}

void pause(std::chrono::milliseconds span)
{
    TestSupport::waitUntil([] { return false; }, span);
}

class UsageQuestionEndToEndX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(VantleTest::AppUnderTest::programPath().isEmpty()) << "build the vantle target first";
        UserDefaults& store = UserDefaults::standard();
        // Past onboarding, but never captured and never asked.
        store.setBool(welcomeDoneKey, true);
        store.remove(usageCountsKey);
        store.remove(capturesKey);
        vantle.firstRun = true;
        AppSettings::shared().setAfterCapture(AfterCapture::copy);
        QGuiApplication::clipboard()->clear();
    }

    void TearDown() override
    {
        vantle.stop();
        UserDefaults& store = UserDefaults::standard();
        store.reload();
        store.setBool(usageCountsKey, false);
    }

    TestDesktop::Background background;
    VantleTest::AppUnderTest vantle;
};

// The first minutes of a fresh profile: the welcome window up and in front, the first capture goes
// into the editor. The welcome window, hidden for the grab, came back over the editor, and the
// usage question came up over it a few seconds later: either took the keyboard, and the user's
// Ctrl+C copied nothing. This build names no usage-count service, so nobody is asked at all.
TEST_F(UsageQuestionEndToEndX11Test, AFreshProfilesFirstCaptureKeepsTheEditorInFrontAndAsksNothing)
{
    UserDefaults& store = UserDefaults::standard();
    store.remove(welcomeDoneKey);
    ASSERT_TRUE(vantle.start({}));
    std::optional<ProgramWindow> welcome;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            // The program's own: other test programs may show windows of the same class.
            for (const ProgramWindow& window : VantleTest::visibleProgramWindows()) {
                if (X11Windows::processID(window.id) == vantle.process().processId()
                    && VantleTest::xdotoolOutput({ QStringLiteral("getactivewindow") })
                        == QString::number(window.id))
                    welcome = window;
            }
            return welcome.has_value();
        },
        std::chrono::milliseconds(20000)))
        << "the welcome window never came up in front";

    ASSERT_TRUE(vantle.handOver({ QStringLiteral("vantle://grab/fullscreen?then=editor") }));
    const std::optional<ProgramWindow> editor = VantleTest::onlyEditorWindow();
    ASSERT_TRUE(editor) << "the capture opened no editor";
    const auto activeWindow = [] { return VantleTest::xdotoolOutput({ QStringLiteral("getactivewindow") }); };
    ASSERT_TRUE(TestSupport::waitUntil([&] { return activeWindow() == QString::number(editor->id); }));

    // The welcome window comes back from the grab while the editor opens; the window manager
    // takes the restack that puts it under the editor a moment after it maps it again.
    const auto editorOverWelcome = [&] {
        const QList<quint64> stacking = X11Windows::stackingOrder();
        return stacking.indexOf(editor->id) > stacking.indexOf(welcome->id);
    };
    ASSERT_TRUE(TestSupport::waitUntil(editorOverWelcome, std::chrono::seconds(2)))
        << "the welcome window came back over the editor";

    // Past the moment the question would fall due, and a few of its later looks.
    QElapsedTimer watch;
    watch.start();
    while (watch.elapsed() < 7000) {
        ASSERT_EQ(activeWindow().toStdString(), QString::number(editor->id).toStdString())
            << "the editor lost the keyboard after " << watch.elapsed() << " ms";
        const QList<quint64> stacking = X11Windows::stackingOrder();
        ASSERT_GT(stacking.indexOf(editor->id), stacking.indexOf(welcome->id))
            << "the welcome window came back over the editor after " << watch.elapsed() << " ms";
        ASSERT_FALSE(usageQuestion())
            << "asked after " << watch.elapsed() << " ms in a build that cannot send";
        pause(std::chrono::milliseconds(200));
    }
    EXPECT_FALSE(store.contains(usageCountsKey)) << "nobody answered, so nothing is decided";

    // The user's first copy lands.
    QGuiApplication::clipboard()->clear();
    VantleTest::holdKeysTo(editor->id, QStringLiteral("ctrl+c"));
    EXPECT_TRUE(VantleTest::clipboardImage(std::chrono::milliseconds(10000))) << "Ctrl+C copied nothing";
}

} // namespace UsageQuestionEndToEndX11TestLocal
