// Under XWayland (an X server, but a Wayland session) Vantle tells the user once why it will not
// capture, and the permission layer answers "not granted" so the explainer shows instead of a
// black capture.
#include "KivKit/Screen/ScreenPermission.h"
#include "Vantle/Lifecycle/WaylandNotice.h"

#include <gtest/gtest.h>

TEST(WaylandNoticeX11Test, XWaylandIsToldOnceAndCaptureIsNotGranted)
{
    ScreenPermission::resetProbe();
    ASSERT_TRUE(ScreenPermission::isScreenCaptureGranted()) << "a plain X server grants capture";

    QStringList toasts;
    const WaylandNotice::Toast toast = [&](const QString& title, const QString& subtitle) {
        toasts << title + QStringLiteral(" | ") + subtitle;
    };
    EXPECT_FALSE(WaylandNotice::showIfNeeded(toast)) << "nothing to say in an X11 session";

    qputenv("XDG_SESSION_TYPE", "wayland");
    EXPECT_FALSE(ScreenPermission::isScreenCaptureGranted());
    EXPECT_TRUE(WaylandNotice::showIfNeeded(toast));
    EXPECT_FALSE(WaylandNotice::showIfNeeded(toast));
    EXPECT_EQ(
        toasts, QStringList { WaylandNotice::title() + QStringLiteral(" | ") + WaylandNotice::subtitle() });
    qunsetenv("XDG_SESSION_TYPE");

    // WAYLAND_DISPLAY alone says the same.
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    EXPECT_FALSE(ScreenPermission::isScreenCaptureGranted());
    qunsetenv("WAYLAND_DISPLAY");
    EXPECT_TRUE(ScreenPermission::isScreenCaptureGranted());
}
