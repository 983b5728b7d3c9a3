#pragma once

#include <QtGlobal>

// Holds the whole keyboard for one of the application's windows (a full-screen tool that must
// see every key, Escape and Tab included, whatever the window manager or another program wants).
// Keys still reach the application's focused window; other programs get none until the release.
// Main thread.
namespace X11KeyboardGrab {

// Grabs for `window` (an X window id), retrying briefly while another client holds a grab;
// false when it could not be had or there is no X server. Grabbing again moves the grab.
bool grab(quint64 window);
void release();
bool isGrabbed();

} // namespace X11KeyboardGrab
