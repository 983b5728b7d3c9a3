#pragma once

#include <QImage>
#include <QRectF>

#include <array>
#include <optional>

class OverlaySession;

// The windows of one overlay session as the session drives them: one full-screen window per target,
// in the targets' order, each showing its frozen image under the session's drawing. The desktop's
// windows live in KivCapture/OverlayView; tests put a recorder in their place. Main thread.
class OverlaySurface {
public:
    virtual ~OverlaySurface() = default;

    // Puts a pooled window on every target's screen with its frozen image and a view of the
    // session, orders them all front, draws them and flushes. Returns the uptimes before ordering,
    // after ordering, after drawing and after the flush.
    virtual std::array<double, 4> show(OverlaySession& session) = 0;
    // How many windows the session has (0 before show and after close).
    virtual int count() const = 0;
    virtual void setFrozenImage(int index, const std::optional<QImage>& image) = 0;
    // Marks part of one screen's view (screen-local points) for redrawing.
    virtual void invalidate(int index, const QRectF& rect) = 0;
    // Marks one screen's whole view for redrawing.
    virtual void redraw(int index) = 0;
    // Keys go to that screen's window from now on.
    virtual void makeKey(int index) = 0;
    // Takes the keyboard and the focus for the overlay.
    virtual void activate() = 0;
    virtual void setCrosshairCursor(bool crosshair) = 0;
    // Orders every window out and detaches the session's views; the windows go back to the pool.
    virtual void close() = 0;
};
