#pragma once

class QWindow;

// Floating panels (toasts, HUDs, tips) tell the window manager to keep them off the taskbar and
// the pager and to show them on whichever desktop is current (EWMH _NET_WM_STATE skip-taskbar,
// skip-pager and sticky). Qt has no window flag for these. Main thread; does nothing without an
// X server.
namespace X11PanelState {

// Best called just before the window is shown (Qt keeps these states when it maps the window);
// on a window already on screen it asks the window manager instead.
void apply(QWindow* window);

} // namespace X11PanelState
