// The usage-count question in the real program on an X server with a window manager: it falls due
// 4 s after the first capture; when the user is then selecting on the overlay of the next capture
// it stays away until that capture is done and delivered, then comes up exactly once, and the
// answer is kept.
#include "KivKit/Settings/AppSettings.h"
#include "Platform/UserDefaults.h"
#include "Platform/X11ScreenSource.h"
#include "TestDesktop.h"
#include "TestSupport.h"
#include "tests/Vantle/support/AppUnderTest.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>

namespace UsageQuestionEndToEndX11TestLocal {

using VantleTest::ProgramWindow;

const QString welcomeDoneKey = QStringLiteral("shell.welcomeDone");
const QString usageCountsKey = QStringLiteral("privacy.analytics");
const QString capturesKey = QStringLiteral("growth.captures");

// The overlay: a window of the program that covers a whole monitor.
bool coversAMonitor(const QRect& frame)
{
    const QList<ScreenMonitor> monitors = X11ScreenSource::monitors();
    return std::any_of(monitors.begin(), monitors.end(),
        [&](const ScreenMonitor& monitor) { return monitor.geometry == frame; });
}

bool overlayShown()
{
    const QList<ProgramWindow> windows = VantleTest::visibleProgramWindows();
    return std::any_of(
        windows.begin(), windows.end(), [](const ProgramWindow& w) { return coversAMonitor(w.frame); });
}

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

// The first capture makes the question due 4 s later; the user is on the overlay of the second
// capture by then. The question must not come up over the selection, and must not be lost either.
TEST_F(UsageQuestionEndToEndX11Test, DueDuringASelectionItWaitsForTheCaptureThenAsksOnce)
{
    ASSERT_TRUE(vantle.start({ QStringLiteral("vantle://grab/fullscreen?then=copy") }));
    ASSERT_TRUE(VantleTest::clipboardImage(std::chrono::milliseconds(20000))) << "the first capture";
    QElapsedTimer sinceFirst;
    sinceFirst.start();

    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(VantleTest::pressHotkeyForOverlay(
        QStringLiteral("super+4"), [](const ProgramWindow& w) { return coversAMonitor(w.frame); }));
    ASSERT_LT(sinceFirst.elapsed(), 3500)
        << "the overlay came up too late to be there when the question falls due";

    // Past the moment it falls due, and a few of its later looks.
    while (sinceFirst.elapsed() < 8000) {
        ASSERT_TRUE(overlayShown());
        ASSERT_FALSE(usageQuestion())
            << "the question came up over the overlay after " << sinceFirst.elapsed() << " ms";
        pause(std::chrono::milliseconds(200));
    }

    // The user finishes the selection; the shot is delivered.
    VantleTest::dragPointer(QPoint(120, 100), QPoint(250, 180), QPoint(420, 300));
    ASSERT_TRUE(VantleTest::clipboardImage(std::chrono::milliseconds(10000))) << "the second capture";
    std::optional<ProgramWindow> question;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            question = usageQuestion();
            return question.has_value();
        },
        std::chrono::milliseconds(10000)))
        << "the question never came after the capture";
    EXPECT_FALSE(overlayShown());

    VantleTest::holdKeysTo(question->id, QStringLiteral("Escape"));
    ASSERT_TRUE(TestSupport::waitUntil([] { return !usageQuestion(); }, std::chrono::milliseconds(5000)));
    UserDefaults& store = UserDefaults::standard();
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            store.reload();
            return store.contains(usageCountsKey);
        },
        std::chrono::milliseconds(5000)));
    EXPECT_EQ(store.boolValue(usageCountsKey), std::optional<bool>(false)) << "\"No thanks\" is kept";

    // Asked once: nothing brings it back.
    for (int look = 0; look < 10; ++look) {
        pause(std::chrono::milliseconds(300));
        EXPECT_FALSE(usageQuestion()) << "look " << look;
    }
}

} // namespace UsageQuestionEndToEndX11TestLocal
