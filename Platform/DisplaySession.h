#pragma once

// What kind of display the process was started on, answered before any GUI object exists.
namespace DisplaySession {

// Whether an X server accepts a connection at $DISPLAY (one is opened and closed again).
bool isXServerReachable();

// Whether the desktop session is a Wayland one ($XDG_SESSION_TYPE is "wayland", or
// $WAYLAND_DISPLAY is set). An X server reached there is XWayland: its root window holds only
// X11 windows, so a grab of it shows black where Wayland windows are.
bool isWaylandSession();

} // namespace DisplaySession
