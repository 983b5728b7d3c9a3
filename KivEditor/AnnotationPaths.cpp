/*
 * Turns annotation geometry into point lists, painter paths, boxes and distances, keeping no state
 * between calls. The samplers walk a line, curve, rectangle or ellipse at a requested spacing.
 * Their lists, like the points of a freehand stroke, can go to the distance and bounds tests, be
 * thinned, or be smoothed into a path. The rectangle functions normalise their input first, so a
 * box with negative width or height gives the same result as its upright form.
 */
#include "KivEditor/AnnotationPaths.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace AnnotationPathsLocal {

double length(const QPointF& p)
{
    return std::hypot(p.x(), p.y());
}

QPointF midpoint(const QPointF& a, const QPointF& b)
{
    return QPointF((a.x() + b.x()) * 0.5, (a.y() + b.y()) * 0.5);
}

// Whole steps that fit in the distance, from 0 to a million. Callers raise the result to their own
// minimum before dividing by it.
int sampleCount(double distance, double step)
{
    // The floor of 0.5 keeps a zero or negative step from dividing by zero or flipping the sign.
    const double n = std::trunc(distance / std::max(0.5, step));
    // Non-finite or absurd inputs would ask for billions of points; keep it bounded.
    if (!(n >= 0))
        return 0;
    // Capping before the cast matters: an infinite distance would not fit an int.
    return static_cast<int>(std::min(n, 1.0e6));
}

} // namespace AnnotationPathsLocal

QList<QPointF> quadCurvePoints(const QPointF& a, const QPointF& c, const QPointF& b, double step)
{
    using namespace AnnotationPathsLocal;
    // The two control legs are never shorter than the curve, so their sum is a cheap estimate of
    // its length. Legs of 30 and 40 with step 10 give m = 7, so eight points, evenly spaced in t
    // but not in distance.
    const int m = std::max(2, sampleCount(length(a - c) + length(c - b), step));
    QList<QPointF> result;
    result.reserve(m + 1);
    for (int j = 0; j <= m; ++j) {
        const double t = static_cast<double>(j) / m;
        const double u = 1 - t;
        result.append(a * (u * u) + c * (2 * u * t) + b * (t * t));
    }
    return result;
}

QList<QPointF> linePoints(const QPointF& a, const QPointF& b, double step)
{
    using namespace AnnotationPathsLocal;
    // Rounding down can stretch the spacing a little past the step: length 10 with step 3 gives
    // three pieces of 3.33. With a equal to b, m is 1 and the same point comes back twice.
    const int m = std::max(1, sampleCount(length(b - a), step));
    QList<QPointF> result;
    result.reserve(m + 1);
    for (int j = 0; j <= m; ++j)
        result.append(a + (b - a) * (static_cast<double>(j) / m));
    return result;
}

QList<QPointF> rectOutlinePoints(const QRectF& rect, double step)
{
    const QRectF r = rect.normalized();
    const QPointF tl = r.topLeft(), tr(r.right(), r.top()), br = r.bottomRight(), bl(r.left(), r.bottom());
    QList<QPointF> result = linePoints(tl, tr, step);
    result += linePoints(tr, br, step);
    result += linePoints(br, bl, step);
    result += linePoints(bl, tl, step);
    return result;
}

QList<QPointF> ellipseOutlinePoints(const QRectF& rect, double step)
{
    const QRectF r = rect.normalized();
    // Half of π times width plus height approximates the perimeter and is exact for a circle: 100
    // × 100 gives about 314, so 31 points at step 10.
    const int n = AnnotationPathsLocal::sampleCount((r.width() + r.height()) * M_PI * 0.5, step);
    const int count = std::max(12, n);
    QList<QPointF> result;
    result.reserve(count);
    const QPointF centre = r.center();
    for (int i = 0; i < count; ++i) {
        const double theta = 2 * M_PI * i / count;
        result.append(QPointF(
            centre.x() + r.width() * 0.5 * std::cos(theta), centre.y() + r.height() * 0.5 * std::sin(theta)));
    }
    return result;
}

QList<QPointF> rectHandles(const QRectF& rect)
{
    const QRectF r = rect.normalized();
    // resizeRect depends on this order: even indices are corners, odd ones edge middles.
    const double x0 = r.left(), x1 = r.center().x(), x2 = r.right();
    const double y0 = r.top(), y1 = r.center().y(), y2 = r.bottom();
    return { { x0, y0 }, { x1, y0 }, { x2, y0 }, { x2, y1 }, { x2, y2 }, { x1, y2 }, { x0, y2 }, { x0, y1 } };
}

QRectF resizeRect(int i, bool keepAspect, const QRectF& rect, const QPointF& q)
{
    const QRectF r = rect.normalized();
    // Each handle moves only the edges it touches, so the opposite ones stay as the anchor.
    double left = (i == 0 || i == 6 || i == 7) ? q.x() : r.left();
    double right = (i == 2 || i == 3 || i == 4) ? q.x() : r.right();
    double top = (i == 0 || i == 1 || i == 2) ? q.y() : r.top();
    double bottom = (i == 4 || i == 5 || i == 6) ? q.y() : r.bottom();
    // Only corners keep the aspect, and a box without width or height has none to keep.
    if (keepAspect && i % 2 == 0 && r.width() > 0 && r.height() > 0) {
        const double aspect = r.width() / r.height();
        const double impliedHeight = std::abs(right - left) / aspect;
        const double draggedHeight = std::abs(bottom - top);
        // The side dragged further in proportion wins, so the box reaches the pointer. Dragging
        // handle 4 of a 100 × 50 box at the origin to (200, 60) implies height 100, more than 60,
        // and gives 200 × 100.
        if (impliedHeight > draggedHeight) {
            // The sign keeps a flipped box on the side of the anchor where the pointer is.
            const double h = top > bottom ? -impliedHeight : impliedHeight;
            if (i == 0 || i == 2)
                top = bottom - h;
            else
                bottom = top + h;
        } else {
            const double w0 = draggedHeight * aspect;
            const double w = left > right ? -w0 : w0;
            if (i == 0 || i == 6)
                left = right - w;
            else
                right = left + w;
        }
    }
    // After a flip, handle i of the result is no longer the dragged corner, so feeding the result
    // back with the same index moves a different edge.
    return QRectF(
        std::min(left, right), std::min(top, bottom), std::abs(right - left), std::abs(bottom - top));
}

double segmentDistance(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF d = b - a;
    const double l = QPointF::dotProduct(d, d);
    if (l > 0) {
        // Clamping t makes the nearest end count beyond the segment: from (0, 0) to (10, 0), the
        // point (13, 4) gives t = 1 and distance 5.
        const double t = std::clamp(QPointF::dotProduct(p - a, d) / l, 0.0, 1.0);
        return AnnotationPathsLocal::length(p - (a + d * t));
    }
    return AnnotationPathsLocal::length(p - a);
}

bool isNearPolyline(const QList<QPointF>& points, const QPointF& p, double limit)
{
    if (points.isEmpty())
        return false;
    if (points.size() == 1)
        return AnnotationPathsLocal::length(p - points[0]) <= limit;
    // The polyline is taken as open; a closed outline must repeat its first point to have its last
    // edge tested.
    for (qsizetype k = 1; k < points.size(); ++k) {
        if (segmentDistance(p, points[k - 1], points[k]) <= limit)
            return true;
    }
    return false;
}

QRectF boundsOfPoints(const QList<QPointF>& points)
{
    if (points.isEmpty())
        return QRectF(0, 0, 0, 0);
    // Starting from the first point, not zero, keeps the origin out of the box.
    double minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
    for (const QPointF& p : points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

QList<QPointF> simplifyPoints(const QList<QPointF>& points, double tolerance)
{
    // The negated test also returns the points unchanged for a NaN tolerance.
    if (points.size() <= 2 || !(tolerance > 0))
        return points;
    const qsizetype last = points.size() - 1;
    std::vector<bool> keep(static_cast<size_t>(points.size()), false);
    keep.front() = true;
    keep.back() = true;
    std::vector<std::pair<qsizetype, qsizetype>> stack { { 0, last } };
    while (!stack.empty()) {
        const auto [first, end] = stack.back();
        stack.pop_back();
        if (end - first < 2)
            continue;
        double farthest = -1;
        qsizetype index = first;
        for (qsizetype k = first + 1; k < end; ++k) {
            // Measuring to the segment, not the endless line, keeps points where a stroke doubles
            // back past its ends.
            const double d = segmentDistance(points[k], points[first], points[end]);
            if (d > farthest) {
                farthest = d;
                index = k;
            }
        }
        // The split point lies strictly inside the range, so both halves are shorter and the loop
        // ends. For (0, 0), (5, 3), (10, 0) the middle point stays at tolerance 2 and goes at 4.
        if (farthest > tolerance) {
            keep[static_cast<size_t>(index)] = true;
            stack.emplace_back(first, index);
            stack.emplace_back(index, end);
        }
    }
    QList<QPointF> result;
    for (qsizetype k = 0; k <= last; ++k) {
        if (keep[static_cast<size_t>(k)])
            result.append(points[k]);
    }
    return result;
}

QPainterPath smoothPath(const QList<QPointF>& points, bool closed)
{
    using AnnotationPathsLocal::midpoint;
    QPainterPath path;
    const qsizetype count = points.size();
    if (count == 0)
        return path;
    if (count == 1) {
        path.moveTo(points[0]);
        // The tiny length gives a round-capped pen something to stroke, so a single click shows as
        // a dot.
        path.lineTo(points[0].x() + 0.01, points[0].y());
        return path;
    }
    if (count == 2) {
        path.moveTo(points[0]);
        path.lineTo(points[1]);
        return path;
    }
    if (!closed) {
        path.moveTo(points[0]);
        // Inner points act as controls, so the curve bends towards them without generally touching
        // them. Neighbouring curves share a tangent at each midpoint, which avoids corners.
        for (qsizetype k = 1; k < count - 1; ++k)
            path.quadTo(points[k], midpoint(points[k], points[k + 1]));
        path.lineTo(points[count - 1]);
        return path;
    }
    path.moveTo(midpoint(points[count - 1], points[0]));
    // The modulo wraps the last curve to the starting midpoint: with four points, k = 4 ends
    // between points 3 and 0.
    for (qsizetype k = 1; k <= count; ++k)
        path.quadTo(points[k - 1], midpoint(points[k - 1], points[k % count]));
    path.closeSubpath();
    return path;
}

QPainterPath scribblePath(const QList<QPointF>& points, bool closed, double amplitude, double seed)
{
    const qsizetype count = points.size();
    if (count < 3)
        return smoothPath(points, false);
    QList<QPointF> moved;
    moved.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        // Neighbours wrap around on a closed shape; on an open one an end point uses itself as the
        // missing neighbour.
        const qsizetype previous = closed ? (i - 1 + count) % count : std::max<qsizetype>(0, i - 1);
        const qsizetype next = closed ? (i + 1) % count : std::min(count - 1, i + 1);
        const QPointF d = points[next] - points[previous];
        const double l = AnnotationPathsLocal::length(d);
        // Coinciding neighbours give no direction, so a fixed vertical normal avoids dividing by
        // zero.
        const QPointF normal = l > 0.0001 ? QPointF(-d.y() / l, d.x() / l) : QPointF(0, 1);
        // The weights add up to 1, so no point moves further than the amplitude. The same seed
        // repeats the same wobble on every redraw.
        double w = 0.6 * std::sin(0.9 * i + seed) + 0.4 * std::sin(2.3 * i + 1.7 * seed);
        // Pinned ends keep an open stroke starting and finishing at its given points.
        if (!closed && (i == 0 || i == count - 1))
            w = 0;
        moved.append(points[i] + normal * (w * amplitude));
    }
    return smoothPath(moved, closed);
}

QRectF grownRect(const QRectF& rect, double d)
{
    // Shrinking by more than half a side leaves a negative size: width 10 with d = -6 gives -2.
    return rect.normalized().adjusted(-d, -d, d, d);
}
