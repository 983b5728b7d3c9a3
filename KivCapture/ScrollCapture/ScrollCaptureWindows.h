#pragma once

#include <QPoint>
#include <QRectF>
#include <QRegion>
#include <QSize>

class ScrollCaptureSession;

// The windows of a running scrolling capture: the dashed frame around the region, the HUD panel
// next to it and the Esc key monitor. A grab of the screen shows every window on it, so neither
// window may cover the region: the frame is cut to the ring around it, and the HUD goes beside
// it; where there is no room for the HUD, it is hidden for the moment of every grab.
namespace ScrollCaptureWindows {

// Shows the frame and the HUD and installs the Esc monitor, into the session's fields. Main thread.
void show(ScrollCaptureSession& session);
// Removes the monitors and closes both windows. Main thread.
void close(ScrollCaptureSession& session);

struct HUDPlacement {
    QPoint origin; // top-left, global points
    bool coversRegion = false;
};

// Where the HUD of that size goes: under the region frame `frame`, else above it, else at the
// bottom centre of the visible area `visible`, 8 points inside it on the left and right. At the
// bottom it moves beside the region when it would cover it there; `coversRegion` when it has to
// stay over the region. All in global top-left points.
HUDPlacement placeHUD(const QRectF& frame, const QSize& hud, const QRectF& visible, const QRectF& region);

// The part of a frame window of `size` outside the region it surrounds at `inset` on every side.
QRegion ring(const QSize& size, int inset);

} // namespace ScrollCaptureWindows
