// The overlay's pooled windows on a real X server: once a session's windows close they stay off
// the screen, whatever a grab before the session did with them.
#include "KivCapture/CaptureEngine.h"
#include "KivCapture/ChromeModel.h"
#include "KivCapture/DesktopScreenSource.h"
#include "KivCapture/OverlaySession.h"
#include "KivCapture/OverlayView/DesktopOverlaySurface.h"
#include "KivCapture/OverlayView/OverlayWindow.h"
#include "KivCapture/OverlayView/OverlayWindowPool.h"
#include "Platform/X11OwnWindows.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The ghost overlay (the pooled window shown almost transparent to keep it warm) may be on the
// screen when the hotkey comes. The freeze hides it as a window that is never captured, and the
// capture's hold keeps it for showing again when the overlay is gone; the session meanwhile shows
// that same window and hides it at its close. Shown again after that, it stood over every window
// at full opacity with the mode pills and key hints on it, until the next capture.
TEST(DesktopOverlaySurfaceX11Test, APooledWindowAGrabHidGoesAwayWithTheSession)
{
    const QList<ScreenTarget> targets = ScreenTarget::all();
    ASSERT_FALSE(targets.isEmpty());
    OverlayWindow* window = OverlayWindowPool::pooledWindow(targets.first());
    ASSERT_NE(window, nullptr);
    window->show();
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));

    std::shared_ptr<CaptureEngine> engine = CaptureEngine::create(std::make_shared<DesktopScreenSource>());
    {
        X11OwnWindows::HiddenHold capture;
        const FrozenImages frozen = engine->freezeNow(targets, true, {});
        ASSERT_FALSE(frozen.isEmpty());
        ASSERT_TRUE(TestSupport::waitUntil([] { return !X11OwnWindows::isGrabbing(); }));
        EXPECT_FALSE(window->isVisible()) << "the grab took it off the screen";

        auto surface = std::make_unique<DesktopOverlaySurface>();
        DesktopOverlaySurface* desktop = surface.get();
        OverlaySession session(
            targets, OverlayPurpose::image(CaptureMode::area), ChromeModel::shared(), true,
            [](const OverlayOutcome&) {}, OverlaySession::Services::standard(), std::move(surface));
        desktop->show(session);
        ASSERT_EQ(desktop->window(0), window);
        EXPECT_TRUE(window->isVisible());
        desktop->close();
    }
    TestSupport::waitUntil([] { return false; }, 200ms);
    EXPECT_FALSE(window->isVisible()) << "the overlay's window came back after its session";
    EXPECT_FALSE(X11OwnWindows::isHoldingHidden());
    OverlayWindowPool::drain();
}

} // namespace
