#pragma once

#include "KivCapture/OverlaySurface.h"
#include "Platform/X11OwnWindows.h"

#include <QList>
#include <QPointer>

#include <memory>

class OverlayRoot;
class OverlayView;
class OverlayWindow;

// A session's windows on the desktop: pooled full-screen windows, one per screen, that take the
// keyboard while the overlay is up. Main thread.
class DesktopOverlaySurface final : public OverlaySurface {
public:
    ~DesktopOverlaySurface() override;

    std::array<double, 4> show(OverlaySession& session) override;
    int count() const override { return static_cast<int>(windows.size()); }
    void setFrozenImage(int index, const std::optional<QImage>& image) override;
    void invalidate(int index, const QRectF& rect) override;
    void redraw(int index) override;
    void makeKey(int index) override;
    void activate() override;
    void setCrosshairCursor(bool crosshair) override;
    void close() override;

    OverlayWindow* window(int index) const;
    OverlayView* view(int index) const;

private:
    QList<QPointer<OverlayWindow>> windows;
    QList<QPointer<OverlayRoot>> roots;
    QList<QPointer<OverlayView>> views;
    int keyIndex = -1;
    // Windows a grab took off the screen come back only once these windows are gone.
    std::unique_ptr<X11OwnWindows::HiddenHold> hold;
};
