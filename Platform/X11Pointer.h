#pragma once

#include <QPointF>
#include <QtGlobal>

#include <optional>

// The pointer and the keyboard's modifier state as the X server sees them now, whatever window has
// the focus or a grab. Main thread. Every call answers "nothing" without an X server.
namespace X11Pointer {

// Puts the pointer at a global position in the application's coordinates (device-independent
// pixels), on the nearest device pixel.
void warp(const QPointF& position);

// Where the pointer is, in the application's coordinates, with the fraction that device pixels give
// when the interface is scaled (Qt's events round it to whole points).
std::optional<QPointF> position();

struct State {
    bool control = false;
    bool shift = false;
    bool alt = false;
    bool anyButton = false;
};
std::optional<State> state();

// Whether a compositing manager runs on the default screen (it owns _NET_WM_CM_S<n>).
bool compositorRunning();

} // namespace X11Pointer
