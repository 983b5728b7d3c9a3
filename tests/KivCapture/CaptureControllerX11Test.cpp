// The controller over the real capture engine and X server: a timed capture counts down, freezes
// the real screen and delivers its pixels.
#include "tests/KivCapture/support/ControllerTestRig.h"

#include "KivKit/Kiv.h"
#include "KivKit/ScreenPermission.h"
#include "Platform/X11ScreenSource.h"
#include "TestSupport.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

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
    EXPECT_TRUE(overlay.sessions.empty());
    clock.advance(1);
    EXPECT_EQ(countdown, (QStringList { "2", "1", "none" }));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !shots.isEmpty(); }, std::chrono::milliseconds(5000)));
    hub.captureFinished = savedFinished;

    ASSERT_EQ(overlay.sessions.size(), 1u);
    EXPECT_TRUE(frozen);
    const ShotPtr shot = shots.first();
    const QScreen* primary = QGuiApplication::primaryScreen();
    EXPECT_EQ(shot->sourceRect, QRectF(primary->geometry()));
    const QImage image = shot->image.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), screen.size());
    int differing = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            differing += (image.pixel(x, y) & 0xFFFFFFu) != (screen.pixel(x, y) & 0xFFFFFFu);
    }
    EXPECT_EQ(differing, 0);
}
