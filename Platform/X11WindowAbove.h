#pragma once

class QWidget;

// Keeps a window above other windows, or not, through the window manager (EWMH
// _NET_WM_STATE_ABOVE), without recreating the window as Qt's stays-on-top flag would.
// Main thread; does nothing without an X server.
namespace X11WindowAbove {

void set(QWidget* window, bool above);
// What the window's _NET_WM_STATE says now; false without an X server.
bool isAbove(QWidget* window);

} // namespace X11WindowAbove
