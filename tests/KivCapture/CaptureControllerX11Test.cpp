// The controller over the real capture engine and X server: a timed capture counts down, freezes
// the real screen and delivers its pixels.
#include "tests/KivCapture/support/ControllerTestRig.h"

#include "KivKit/Kiv.h"
#include "KivKit/Screen/ScreenPermission.h"
#include "Platform/X11ScreenSource.h"
#include "TestDesktop.h"
#include "TestSupport.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

// The standard services stay in place except for the clock, the overlay and the permission
// explainer, so the frozen image comes from the real engine. When the countdown ends the overlay
// double answers at once, and the shot arrives through the hub's captureFinished. The desktop must
// not change between the reference grab and the freeze, because every pixel is compared.
TEST(CaptureControllerX11Test, TimedCaptureCountsDownThenCapturesTheScreen)
{
    ScreenPermission::resetProbe();
    ASSERT_TRUE(ScreenPermission::isScreenCaptureGranted());
    ControllerClock clock;
    OverlayDouble overlay;
    // The overlay answers with the whole screen under it, from its frozen image.
    bool frozen = false;
    overlay.onBegin = [&frozen](OverlayDouble::Session& session) {
        frozen = session.request.targets.first().frozen.has_value();
        // A cancel outcome serves as the starting value; replacing its kind and target turns it
        // into a whole-screen answer.
        OverlayOutcome outcome = OverlayOutcome::cancel(session.purpose());
        outcome.kind = OverlayOutcome::Kind::screen();
        outcome.target = session.request.targets.first();
        session.end(outcome);
    };
    CaptureController::Services services = CaptureController::Services::standard();
    services.clock = &clock;
    services.overlay = &overlay;
    services.showPermissionExplainer = [] { ADD_FAILURE() << "explainer shown"; };
    CaptureController controller(services);

    QStringList countdown;
    controller.onCountdown = [&](std::optional<int> seconds) {
        countdown << (seconds ? QString::number(*seconds) : QStringLiteral("none"));
    };
    QList<ShotPtr> shots;
    Kiv& hub = Kiv::shared();
    const auto savedFinished = hub.captureFinished;
    hub.captureFinished = [&](const ShotPtr& shot, std::optional<ThenAction>) { shots.append(shot); };

    const QImage screen = X11ScreenSource::grab(QRect(QPoint(0, 0), X11ScreenSource::rootSize()));
    controller.startTimed(2, ThenAction::copy);
    clock.advance(1);
    // One of the two seconds is left, so the overlay must not have opened yet.
    EXPECT_TRUE(overlay.sessions.empty());
    clock.advance(1);
    // "2" is told at the start, "1" after the first second, and the empty value at the end tells
    // listeners that the countdown is over.
    EXPECT_EQ(countdown, (QStringList { "2", "1", "none" }));
    // The grab and its delivery run in real time, not on the test clock, hence a real wait.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !shots.isEmpty(); }, std::chrono::milliseconds(5000)));
    hub.captureFinished = savedFinished;

    ASSERT_EQ(overlay.sessions.size(), 1u);
    EXPECT_TRUE(frozen);
    const ShotPtr shot = shots.first();
    const QScreen* primary = QGuiApplication::primaryScreen();
    EXPECT_EQ(shot->sourceRect, QRectF(primary->geometry()));
    const QImage image = shot->image.convertToFormat(QImage::Format_RGB32);
    // The pixel loop reads both images at the same coordinates, so their sizes must agree first.
    ASSERT_EQ(image.size(), screen.size());
    int differing = 0;
    for (int y = 0; y < image.height(); ++y) {
        // The mask drops the alpha byte, leaving only the colours to be compared.
        for (int x = 0; x < image.width(); ++x)
            differing += (image.pixel(x, y) & 0xFFFFFFu) != (screen.pixel(x, y) & 0xFFFFFFu);
    }
    EXPECT_EQ(differing, 0);
}

TEST(CaptureControllerX11Test, DesktopSwitchAndAnotherProgramComingForwardReachTheController)
{
    ControllerClock clock;
    OverlayDouble overlay;
    CaptureController::Services services = CaptureController::Services::standard();
    services.clock = &clock;
    services.overlay = &overlay;
    int prefetches = 0;
    // Counts prefetches as the sign of an application switch; ghosts alone can't tell it from a
    // desktop switch.
    services.prefetchAppVersion = [&prefetches] { ++prefetches; };
    CaptureController controller(services);
    CaptureController::observeDesktop(controller);
    TestSupport::drainMainQueue();

    // Each workspace event is followed by the ghost overlay 0.6 s later: that shows it arrived.
    const auto settle = [&] {
        // Real time lets pending X events arrive; the clock step after it plays out the ghosts
        // they scheduled, so these fall before the next count.
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
        clock.advance(1.0);
    };
    const auto ghostsAfter = [&](const QStringList& xdotool) {
        settle();
        const int before = overlay.ghosts;
        EXPECT_EQ(TestDesktop::run(QStringLiteral("xdotool"), xdotool), 0);
        TestSupport::waitUntil([&] {
            // Each poll moves the clock by 0.7 s, past the ghost's 0.6 s, so the ghost appears
            // soon after the event arrives, whenever that is.
            clock.advance(0.7);
            return overlay.ghosts > before;
        });
        return overlay.ghosts - before;
    };

    EXPECT_GE(ghostsAfter({ QStringLiteral("set_desktop"), QStringLiteral("1") }), 1);
    EXPECT_EQ(prefetches, 0) << "a desktop switch is no application switch";
    EXPECT_GE(ghostsAfter({ QStringLiteral("set_desktop"), QStringLiteral("0") }), 1);

    // Two other programs; whichever the window manager made active, activating the other one is a
    // change of application.
    TestDesktop::PeerWindow first(QStringLiteral("First"), QRect(100, 100, 300, 200));
    TestDesktop::PeerWindow second(QStringLiteral("Second"), QRect(500, 100, 300, 200));
    ASSERT_TRUE(first.ready() && second.ready());
    // Makes the first program the active one, so that activating the second is sure to be a
    // change.
    EXPECT_EQ(TestDesktop::run(QStringLiteral("xdotool"),
                  { QStringLiteral("windowactivate"), QString::number(first.id()) }),
        0);
    settle();
    // Opening the windows and activating the first may have prefetched already; only the last
    // switch is to be counted.
    prefetches = 0;
    EXPECT_GE(ghostsAfter({ QStringLiteral("windowactivate"), QString::number(second.id()) }), 1);
    EXPECT_EQ(prefetches, 1);
}
