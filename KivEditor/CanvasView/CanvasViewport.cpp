/*
 * Holds the zoom and offset that map image pixels to view points, and works out which parts of the
 * view a change makes dirty. setZoom, fitRect and centerOn compute a new offset and round it to
 * whole device pixels; setZoom also keeps part of the image in view. k() follows from the zoom, so
 * a new zoom must be stored before the offset is computed from it.
 */
#include "KivEditor/CanvasView/CanvasViewport.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace CanvasViewportLocal {

// Sorting the coordinates gives a rectangle of positive size whichever corners come in.
QRectF spanned(const QPointF& a, const QPointF& b)
{
    return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
        QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

double alignedCoordinate(double c, double b)
{
    // With b = 2, 10.3 becomes 20.6, rounds to 21 and comes back as 10.5, a whole device pixel.
    return std::round(c * b) / b; // std::round takes halves away from zero
}

} // namespace CanvasViewportLocal

QRectF CanvasViewport::imageRectToView(const QRectF& image) const
{
    return CanvasViewportLocal::spanned(imageToView(image.topLeft()), imageToView(image.bottomRight()));
}

QRectF CanvasViewport::viewRectToImage(const QRectF& view) const
{
    return CanvasViewportLocal::spanned(viewToImage(view.topLeft()), viewToImage(view.bottomRight()));
}

double CanvasViewport::clampZoom(double z)
{
    // NaN would pass through std::clamp. It is not above zero, so it ends at minZoom, as negative
    // infinity does; positive infinity gives maxZoom.
    if (!std::isfinite(z))
        return z > 0 ? maxZoom : minZoom;
    return std::clamp(z, minZoom, maxZoom);
}

void CanvasViewport::setZoom(std::optional<QPointF> anchor, double z)
{
    const QPointF a = anchor.value_or(QPointF(bounds.width() / 2, bounds.height() / 2));
    z = clampZoom(z);
    // The image point under the anchor, read with the old zoom. The new offset then puts it back
    // under the anchor, except where rounding or clamping moves it.
    const QPointF q = viewToImage(a);
    zoom = z;
    offset = a - q * k();
    alignOffsetToPixels();
    clampOffset();
}

bool CanvasViewport::fitRect(const QRectF& rect, std::optional<double> z, double maximum)
{
    // A view this small has no usable layout. Nothing is changed, and false tells the caller that
    // the fit did not happen.
    if (bounds.width() <= 10 || bounds.height() <= 10)
        return false;
    double target = 0;
    if (z) {
        target = *z;
    } else {
        // Leaves 48 view points free on each side. With scale 2, a rect 2000 pixels wide in a view
        // 1096 wide gives 1000 / 1000 = 1; the smallest of width, height and maximum wins.
        target = std::min({ maximum, (bounds.width() - 96) / (rect.width() / scale),
            (bounds.height() - 96) / (rect.height() / scale) });
    }
    zoom = clampZoom(target);
    offset = QPointF(bounds.width() / 2, bounds.height() / 2) - rect.center() * k();
    alignOffsetToPixels();
    return true;
}

void CanvasViewport::centerOn(const QPointF& imagePoint)
{
    offset = QPointF(bounds.width() / 2, bounds.height() / 2) - imagePoint * k();
    alignOffsetToPixels();
}

void CanvasViewport::clampOffset()
{
    // At least 60 points of the image stay in view on each axis: 500 wide in a view of 800, its
    // offset may run from -440 to 740.
    const QRectF image = imageRectInView();
    // The upper limit wins when the two cross (a tiny image in a tiny view).
    offset.setX(std::min(std::max(offset.x(), 60 - image.width()), bounds.width() - 60));
    alignOffsetToPixels();
    offset.setY(std::min(std::max(offset.y(), 60 - image.height()), bounds.height() - 60));
    alignOffsetToPixels();
}

void CanvasViewport::alignOffsetToPixels()
{
    // Without a known scale 2 is assumed, which also avoids a division by zero.
    const double b = backingScale > 0 ? backingScale : 2;
    offset = QPointF(CanvasViewportLocal::alignedCoordinate(offset.x(), b),
        CanvasViewportLocal::alignedCoordinate(offset.y(), b));
}

QRegion CanvasViewport::dirtyRegion(const QList<QRectF>& imageRects, const QList<QRectF>& viewRects) const
{
    QRegion dirty;
    const QRectF view(QPointF(0, 0), bounds);
    const auto add = [&](const QRectF& r) {
        // Parts outside the view add nothing. The others stay separate in the region, so two
        // distant patches do not dirty what lies between them.
        const QRectF clipped = r.intersected(view);
        if (!clipped.isEmpty())
            dirty += clipped.toAlignedRect();
    };
    // The margin is in view points and grows with the zoom: k = 2 gives 80, while k = 1 gives 62
    // and is raised to 64.
    const double grow = std::max(44 + 18 * k(), 64.0);
    for (const QRectF& r : imageRects) {
        // isNull is true only when width and height are both zero, so the flat rectangle of a
        // level line still counts.
        if (!r.isNull())
            add(imageRectToView(r).adjusted(-grow, -grow, grow, grow));
    }
    for (const QRectF& r : viewRects) {
        // A view rectangle may have a negative size; it is put in order first, or the margin would
        // shrink it.
        if (!r.isNull())
            add(r.normalized().adjusted(-16, -16, 16, 16));
    }
    return dirty;
}

QRect CanvasViewport::dirtyRect(const QList<QRectF>& imageRects, const QList<QRectF>& viewRects) const
{
    return dirtyRegion(imageRects, viewRects).boundingRect();
}
