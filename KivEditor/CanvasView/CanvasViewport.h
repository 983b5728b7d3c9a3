#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QSizeF>

#include <optional>

// Where the shot lies in the canvas: image pixels ↔ view points. One image pixel spans
// k = zoom ÷ shot scale view points; `offset` is where image point (0, 0) lies and is kept on the
// device-pixel grid. Plain arithmetic, so every zoom, fit and pan rule runs without a window.
class CanvasViewport {
public:
    // View points per image point (1 = actual size); within 0.05 … 16 once set here.
    double zoom = 1;
    // Image pixels per point of the shot.
    double scale = 1;
    QPointF offset;
    // The view's size in points.
    QSizeF bounds;
    // Device pixels per view point (2 without a window or screen).
    double backingScale = 2;
    // The base image's size in pixels.
    QSizeF imageSize;

    static constexpr double minZoom = 0.05;
    static constexpr double maxZoom = 16;

    double k() const { return zoom / scale; }
    QPointF viewToImage(const QPointF& view) const { return (view - offset) / k(); }
    QPointF imageToView(const QPointF& image) const { return image * k() + offset; }
    // The rectangle between the view points of two image corners.
    QRectF imageRectToView(const QRectF& image) const;
    QRectF viewRectToImage(const QRectF& view) const;
    QRectF imageRectInView() const { return imageRectToView(QRectF(QPointF(0, 0), imageSize)); }
    // `d` screen points in image pixels at the current zoom.
    double pointsToPixels(double d) const { return d * scale / zoom; }

    static double clampZoom(double z);
    // Zoom about `anchor` (the view's centre when none); the image point under it stays there.
    void setZoom(std::optional<QPointF> anchor, double z);
    // Shows `rect` (image pixels) centred at zoom `z`, or at the largest zoom up to `maximum` that
    // leaves 48 points on every side. Does nothing (false) while the view is 10 points or less.
    bool fitRect(const QRectF& rect, std::optional<double> z, double maximum);
    // Puts a corner of `target` at the view's centre.
    void centerOn(const QPointF& imagePoint);
    // Keeps at least 60 points of the image inside the view on each axis.
    void clampOffset();
    // Each offset coordinate to the nearest device pixel (halves away from zero).
    void alignOffsetToPixels();
    // What the image rectangles (grown by max(64, 44 + 18 k)) and the view rectangles (grown by
    // 16) cover, clipped to the view; empty when nothing is left. Kept apart rather than united:
    // a drag's snapping guides run across the whole image, and one rectangle around them and the
    // moved annotation repainted all of it at every step.
    QRegion dirtyRegion(const QList<QRectF>& imageRects, const QList<QRectF>& viewRects) const;
    // The bounding rectangle of dirtyRegion.
    QRect dirtyRect(const QList<QRectF>& imageRects, const QList<QRectF>& viewRects) const;
};
