#pragma once

#include <QRectF>

#include <optional>

class QWidget;

// The canvas commands an editor window gives its editing area (zoom, fit, text editing), apart
// from the area's own class so that the window works with whichever area it hosts.
class EditorCanvasAccess {
public:
    virtual ~EditorCanvasAccess() = default;
    virtual QWidget* widget() = 0;
    // Ends and commits an in-place text edit; nothing when none is open.
    virtual void endTextEditing() = 0;
    // The in-place text editor while one is open, else null.
    virtual QWidget* textEditor() const = 0;
    virtual bool userZoomed() const = 0;
    virtual void setUserZoomed(bool value) = 0;
    virtual void fitToWindow() = 0;
    virtual void fitRect(const QRectF& rect, std::optional<double> zoom, double maximum) = 0;
    virtual void zoomToActualSize() = 0;
    virtual void zoomToSelection() = 0;
    // About the view's centre.
    virtual void setZoom(double zoom) = 0;
    virtual void redraw() = 0;
};
