// Arrows, lines, shapes and the pen and highlighter stroke paths.
#include "AnnotationRenderer.h"

#include "KivEditor/AnnotationPaths.h"
#include "KivEditor/StrokePathCache.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace AnnotationRendererShapesLocal {

// Points that nearly coincide have no direction; (1, 0) stands in, which avoids a division by
// zero.
QPointF unit(const QPointF& from, const QPointF& to)
{
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    return length <= 0.0001 ? QPointF(1, 0) : d / length;
}

} // namespace AnnotationRendererShapesLocal

// The caller sets the pen and brush beforehand: the pen strokes the shaft and any open head, the
// brush fills a solid one. After a solid head the painter is left with the head's pen, so later
// drawing must set its own.
void AnnotationRenderer::drawArrow(const Annotation& a, QPainter& painter, double width, double outline)
{
    using AnnotationRendererShapesLocal::unit;
    const QPointF start = a.p0();
    const QPointF tip = a.p1();
    const double length = QLineF(start, tip).length();
    if (!(length > 0.5))
        return;
    const QPointF bend = a.bendPoint();
    // A quadratic curve arrives at its end along the line from its control point, so taking the
    // direction from the bend lines the head up with a curved shaft.
    const QPointF u = unit(a.curved ? bend : start, tip);
    const QPointF n(-u.y(), u.x());
    // A width of 4 asks for a head of 13.6. On an arrow 100 long it gets that; on one 15 long the
    // 0.6 limit cuts it to 9, leaving some shaft visible.
    const double head = std::min(0.6 * length, std::max(10.0, 3.4 * width));
    const double half = (a.stroke == StrokeKind::normal ? 0.62 : 0.55) * head;
    const QPointF base = tip - u * head;

    if (a.stroke != StrokeKind::normal) {
        // An open V head on a thin or hand-drawn shaft, stroked with the current pen.
        QPainterPath path;
        if (a.stroke == StrokeKind::scribble) {
            const QList<QPointF> points
                = a.curved ? quadCurvePoints(start, bend, tip, 2 * width) : linePoints(start, tip, 2 * width);
            path = scribblePath(points, false, 0.6 * width, a.seed);
        } else {
            path.moveTo(start);
            if (a.curved)
                path.quadTo(bend, tip);
            else
                path.lineTo(tip);
        }
        // The head is a second subpath running through the exact tip, so it stays straight and
        // sharp even when the shaft is hand-drawn.
        path.moveTo(base + n * half);
        path.lineTo(tip);
        path.lineTo(base - n * half);
        strokeSteady(painter, path, painter.pen());
        return;
    }

    // A filled head; the shaft stops short of the tip so its round cap stays inside the head.
    const QPointF shaftEnd = tip - u * (0.85 * head);
    QPainterPath shaft;
    shaft.moveTo(start);
    if (a.curved)
        shaft.quadTo(bend, shaftEnd);
    else
        shaft.lineTo(shaftEnd);
    strokeSteady(painter, shaft, painter.pen());
    QPainterPath triangle;
    triangle.moveTo(tip);
    triangle.lineTo(base + n * half);
    triangle.lineTo(base - n * half);
    triangle.closeSubpath();
    QPen headPen = painter.pen();
    // A stroke straddles its edge, so only half of it shows outside; the outline is doubled to
    // make up for that. Width 4 with outline 1.5 gives 3 + 2 = 5.
    headPen.setWidthF(2 * outline + std::max(0.5 * width, 1.0));
    painter.setPen(headPen);
    painter.fillPath(triangle, painter.brush());
    strokeSteady(painter, triangle, headPen);
}

QPainterPath AnnotationRenderer::linePath(const Annotation& a, double width)
{
    if (a.stroke == StrokeKind::scribble)
        return scribblePath(linePoints(a.p0(), a.p1(), 2 * width), false, 0.7 * width, a.seed);
    QPainterPath path;
    path.moveTo(a.p0());
    path.lineTo(a.p1());
    return path;
}

// Any kind other than rect comes out as an ellipse. The hand-drawn form ignores the corner radius.
QPainterPath AnnotationRenderer::shapePath(const Annotation& a, double width)
{
    const QRectF r = a.rect.normalized();
    const bool isRect = a.kind == AnnotationKind::rect;
    if (a.stroke == StrokeKind::scribble) {
        const QList<QPointF> points
            = isRect ? rectOutlinePoints(r, 2 * width) : ellipseOutlinePoints(r, 2 * width);
        return scribblePath(points, true, 0.7 * width, a.seed);
    }
    QPainterPath path;
    if (isRect) {
        // The radius stops at half the shorter side: a corner of 30 on an 80 × 40 box becomes 20,
        // and a negative one becomes 0.
        const double radius = std::max(0.0, std::min({ r.height() / 2, r.width() / 2, a.corner }));
        path.addRoundedRect(r, radius, radius);
    } else {
        path.addEllipse(r);
    }
    return path;
}

// The builder reads the kind, points, smoothing amount, stroke, seed, width and point scale.
// Anything new it reads must also count in the key, or a kept path could be returned for changed
// input. At point scale 2 a pen smoothing of 0.5 simplifies by 3.4, and one of 0 by 0.4.
QPainterPath AnnotationRenderer::strokePath(const Annotation& a, double width, double pointScale)
{
    return StrokePathCache::path(StrokePathCache::keyFor(a, width, pointScale), [&] {
        // Highlighter strokes leave here before the smoothing amount, the point scale and the
        // hand-drawn style are looked at.
        if (a.kind == AnnotationKind::highlighter)
            return smoothPath(simplifyPoints(a.points, 1.0), false);
        // The pen's smoothing amount widens the simplification.
        const QList<QPointF> points = simplifyPoints(a.points, pointScale * (a.param * 3) + 0.4);
        if (a.stroke == StrokeKind::scribble)
            return scribblePath(points, false, 0.4 * width, a.seed);
        return smoothPath(points, false);
    });
}
