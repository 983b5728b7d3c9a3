// Screen grabs against a real X server: another X client paints a known pattern as the desktop
// background, and every grab must return exactly that pattern.
#include "KivKit/Screen/ScreenGrabber.h"
#include "KivKit/Screen/ScreenPermission.h"
#include "Platform/X11OwnWindows.h"
#include "Platform/X11ScreenSource.h"

#include "TestDesktop.h"
#include "TestSupport.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace std::chrono_literals;

using TestDesktop::firstDifference;
using TestDesktop::pattern;
using BackgroundPainter = TestDesktop::Background;

// Turns the callback-based capture into a plain return value by waiting until the callback has
// delivered. If it does not come in time, the failure is recorded and a default ScreenCapture is
// returned, so the calling test carries on to its own checks.
ScreenCapture captureNow(QScreen* screen, bool excludingOwnWindows)
{
    std::optional<ScreenCapture> result;
    ScreenGrabber::capture(
        screen, excludingOwnWindows, false, [&](ScreenCapture capture) { result = capture; });
    EXPECT_TRUE(TestSupport::waitUntil([&] { return result.has_value(); }));
    return result.value_or(ScreenCapture {});
}

// GoogleTest builds a new fixture for each test, so the pattern is set up before the test body
// starts and its painter lives until the body has ended.
class ScreenGrabberX11Test : public ::testing::Test {
protected:
    BackgroundPainter background;
};

TEST_F(ScreenGrabberX11Test, SharedMemoryAndGetImageReturnExactlyThePattern)
{
    // On an X server every client may read the screen and send input.
    EXPECT_TRUE(ScreenPermission::isScreenCaptureGranted());
    EXPECT_TRUE(ScreenPermission::canPaste());
    ASSERT_TRUE(X11ScreenSource::hasSharedMemory());
    const QRect whole(QPoint(0, 0), background.rootSize());
    // The second rectangle has odd offsets and sizes, which shows up mistakes in line starts and
    // lengths. The third begins 5 pixels from the right edge and 3 from the bottom, so of its
    // 50x50 only 5x3 lie on the screen, and the grab must come back clipped to that.
    const QRect rects[]
        = { whole, QRect(13, 7, 301, 97), QRect(whole.width() - 5, whole.height() - 3, 50, 50) };
    for (auto method : { X11ScreenSource::Method::sharedMemory, X11ScreenSource::Method::getImage }) {
        for (const QRect& rect : rects) {
            SCOPED_TRACE(
                testing::Message() << "method " << int(method) << " rect " << rect.x() << "," << rect.y());
            const QImage image = X11ScreenSource::grab(rect, method);
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.format(), QImage::Format_RGB32);
            EXPECT_EQ(firstDifference(image, pattern(rect.intersected(whole))), "");
        }
    }
    // This rectangle ends at -51, wholly off the screen, so there is nothing to clip to and the
    // image is null.
    EXPECT_TRUE(X11ScreenSource::grab(QRect(-100, -100, 50, 50)).isNull());
}

// Splits the one X screen into two RandR monitors side by side, so no second output is needed, and
// checks that each capture holds its own half of the pattern.
TEST_F(ScreenGrabberX11Test, CaptureOfEachMonitorOnATwoMonitorScreen)
{
    const int half = background.rootSize().width() / 2;
    const auto run
        = [](const QStringList& arguments) { return QProcess::execute(QStringLiteral("xrandr"), arguments); };
    // Cleans up in its destructor because a failed ASSERT leaves the test early. It must exist
    // before the first monitor is made, and it waits for Qt to be back at one screen so that later
    // tests do not start with two.
    struct Restore {
        std::function<int(const QStringList&)> run;
        ~Restore()
        {
            run({ "--delmonitor", "vantle-left" });
            run({ "--delmonitor", "vantle-right" });
            TestSupport::waitUntil([] { return QGuiApplication::screens().size() == 1; }, 3s);
        }
    } restore { run };
    const QString height = QString::number(background.rootSize().height());
    // The geometry is width/mm x height/mm + x + y. For a 1280x800 root this gives
    // 640/254x800/286+0+0 here and 640/254x800/286+640+0 for the right half, where both %1 take
    // the same value. The output can belong to one monitor only, so the right one names none.
    ASSERT_EQ(run({ "--setmonitor", "vantle-left", QStringLiteral("%1/254x%2/286+0+0").arg(half).arg(height),
                  "screen" }),
        0);
    ASSERT_EQ(run({ "--setmonitor", "vantle-right",
                  QStringLiteral("%1/254x%2/286+%1+0").arg(half).arg(height), "none" }),
        0);
    // Qt learns of the monitors from X events, which may arrive after xrandr has exited. Checking
    // the names as well as the count rules out a list that still holds the original screen.
    ASSERT_TRUE(TestSupport::waitUntil([] {
        const auto screens = QGuiApplication::screens();
        return screens.size() == 2 && screens[0]->name().startsWith("vantle-")
            && screens[1]->name().startsWith("vantle-");
    }));

    QSet<quint32> ids;
    for (QScreen* screen : QGuiApplication::screens()) {
        SCOPED_TRACE(screen->name().toStdString());
        // Qt gives the geometry in device-independent units, while the pattern is laid out in root
        // pixels.
        const QRect area(screen->geometry().topLeft() * screen->devicePixelRatio(),
            screen->geometry().size() * screen->devicePixelRatio());
        EXPECT_EQ(area.width(), half);
        ids.insert(ScreenGrabber::displayID(screen));
        const ScreenCapture capture = captureNow(screen, true);
        ASSERT_FALSE(capture.error.has_value());
        EXPECT_EQ(firstDifference(capture.image, pattern(area)), "");
    }
    // The set drops duplicates, so a size of 2 proves the ids differ. A null screen must resolve
    // to one of these two.
    EXPECT_EQ(ids.size(), 2);
    EXPECT_TRUE(ids.contains(ScreenGrabber::displayID(nullptr)));
}

TEST_F(ScreenGrabberX11Test, OwnWindowsAreHiddenForTheGrabAndShownAgain)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Own window"));
    window.setStyleSheet(QStringLiteral("background: #ff0000"));
    window.setGeometry(200, 150, 400, 300);
    window.show();
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    // Being exposed only means that Qt may paint; the extra wait gives the red pixels time to
    // reach the server.
    TestSupport::waitUntil([] { return false; }, 200ms);
    const QImage expected = pattern(QRect(QPoint(0, 0), background.rootSize()));

    QScreen* screen = QGuiApplication::primaryScreen();
    // The control: it proves the window really covers the pattern. Without it, the next grab would
    // pass even if the window had never appeared.
    const ScreenCapture withWindow = captureNow(screen, false);
    EXPECT_NE(firstDifference(withWindow.image, expected), "");

    const ScreenCapture withoutWindow = captureNow(screen, true);
    EXPECT_EQ(firstDifference(withoutWindow.image, expected), "");
    EXPECT_TRUE(window.isVisible());
    // No window may stay counted as hidden once the capture has been delivered.
    EXPECT_EQ(X11OwnWindows::hiddenCount(), 0);

    // A window marked as excluded stays out even of a grab that keeps the application's windows.
    X11OwnWindows::setExcludedFromCapture(window.windowHandle(), true);
    // The window must be back on screen first, or a grab without it would say nothing about the
    // mark.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return window.windowHandle()->isExposed(); }));
    // Own windows are kept this time, so only the mark can keep the red out.
    const ScreenCapture marked = captureNow(screen, false);
    EXPECT_EQ(firstDifference(marked.image, expected), "");
    EXPECT_TRUE(window.isVisible());
}

} // namespace
