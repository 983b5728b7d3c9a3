#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <optional>

// The overlay's geometry rules, pure: rounding to device pixels, rectangles with the screen's
// half-open containment and zero-size intersections, selection handles, and where the loupe and the
// redraw areas lie. Points, y down.
namespace OverlayGeometry {

// v × scale rounded half away from zero, divided by scale.
double pixelRound(double value, double scale);
QPointF pixelRound(const QPointF& point, double scale);
// Each edge rounded on its own; the size follows from the rounded edges.
QRectF pixelRound(const QRectF& rect, double scale);

// Minimum edges inside, maximum edges outside.
bool contains(const QRectF& rect, const QPointF& point);
// The common part, possibly of zero width or height; none when they do not meet at all.
std::optional<QRectF> intersect(const QRectF& a, const QRectF& b);
// The common part, or an empty rectangle.
QRectF clip(const QRectF& rect, const QSizeF& bounds);
// The rectangle spanned by two corners.
QRectF span(const QPointF& a, const QPointF& b);

// The eight handles of a selection: corners and edge midpoints, clockwise from the top-left.
std::array<QPointF, 8> handles(const QRectF& rect);
// The first handle within 8 points of the point.
std::optional<int> handleAt(const QPointF& point, const QRectF& rect);

// The loupe's side: 168 points, 320 zoomed.
double loupeSide(bool zoomed);
// The loupe square beside the pointer p on a view of `bounds`.
QRectF loupeRect(bool zoomed, const QPointF& p, const QSizeF& bounds);
// The loupe square with 48 points around it for its shadow, clipped to the view.
QRectF loupeArea(bool zoomed, const QPointF& p, const QSizeF& bounds);
// A selection with its decorations: 48 left, 72 above and below, 472 to its right, clipped.
QRectF selectionArea(const QRectF& selection, const QSizeF& bounds);
// What a selection changed from `before` to `after` on one view repaints, clipped: where the
// dimming changed, both borders, thirds lines and handles, and the label corners (above and
// inside the top-left, and at the bottom-left). The inside of a selection whose edges moved keeps
// its pixels, so a drag redraws strips rather than the whole area.
QList<QRectF> selectionChangeAreas(const QRectF& before, const QRectF& after, const QSizeF& bounds);
// The two 5-point bands of the crosshair guides through p, clipped.
QList<QRectF> crosshairAreas(const QPointF& p, const QSizeF& bounds);
// Where the snap label may draw around its point, clipped.
QRectF snapLabelArea(const QPointF& at, const QSizeF& bounds);
// The flash message's area around its anchor.
QRectF flashArea(const QPointF& at);

} // namespace OverlayGeometry
