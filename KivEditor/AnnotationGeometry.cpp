// Geometry of an annotation: bounds, frame, hit tests, handles and the edits that follow the image.
#include "KivEditor/Annotation.h"
#include "KivEditor/AnnotationPaths.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace AnnotationGeometryLocal {

// A rectangle shrunk past its centre contains nothing (rather than flipping inside out).
bool boxContains(const QRectF& box, const QPointF& p)
{
    // shrunk() returns a negative size when it takes away more than the box has.
    if (box.width() < 0 || box.height() < 0)
        return false;
    return p.x() >= box.left() && p.x() <= box.right() && p.y() >= box.top() && p.y() <= box.bottom();
}

QRectF shrunk(const QRectF& rect, double d)
{
    // Normalising first makes `d` move every side inward. A width of 10 shrunk by 6 becomes -2,
    // which boxContains() reads as empty.
    const QRectF r = rect.normalized();
    return QRectF(r.left() + d, r.top() + d, r.width() - 2 * d, r.height() - 2 * d);
}

QRectF boxOf(const QPointF& a, const QPointF& b)
{
    // The corners may come in any order; the size is never negative.
    return QRectF(
        std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
}

// Qt's union ignores empty rectangles; a zero-size box is still a place here.
QRectF unite(const QRectF& a, const QRectF& b)
{
    // Uniting (0, 0, 10, 10) with a zero-size box at (20, 5) gives a width of 20. Both boxes must
    // be normalised, since left and top are taken as the smaller edges.
    const double l = std::min(a.left(), b.left()), t = std::min(a.top(), b.top());
    const double r = std::max(a.right(), b.right()), btm = std::max(a.bottom(), b.bottom());
    return QRectF(l, t, r - l, btm - t);
}

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

bool isTwoPoint(AnnotationKind kind)
{
    return kind == AnnotationKind::arrow || kind == AnnotationKind::line || kind == AnnotationKind::measure;
}

// For these kinds an image edit moves the centre and scales the size by one factor, instead of
// mapping the corners, so the box keeps its proportions.
bool keepsUpright(AnnotationKind kind)
{
    return kind == AnnotationKind::text || kind == AnnotationKind::counter;
}

// Rounds half away from zero, as the 45° constraint asks.
double roundAway(double value)
{
    return std::round(value);
}

} // namespace AnnotationGeometryLocal

using namespace AnnotationGeometryLocal;

QPointF Annotation::p0() const
{
    const QRectF r = rect.normalized();
    return points.isEmpty() ? r.topLeft() : points[0];
}

// With a single point both ends fall on it, and with none both fall on the top-left corner, so the
// callers need no check of their own.
QPointF Annotation::p1() const
{
    if (points.size() >= 2)
        return points[1];
    return points.size() == 1 ? points[0] : rect.normalized().topLeft();
}

QPointF Annotation::tailPoint() const
{
    if (!points.isEmpty())
        return points[0];
    // Without a stored point the middle of the left edge stands in.
    const QRectF r = rect.normalized();
    return QPointF(r.left(), r.center().y());
}

double Annotation::lensRadius() const
{
    const QRectF r = rect.normalized();
    // Half the longer side times the factor: a 200 by 120 box with param 2 gives 200. A factor
    // below 1, such as the default 0, counts as 1.
    return std::max(r.width(), r.height()) * 0.5 * std::max(1.0, param);
}

double Annotation::effectiveWidth() const
{
    // A thin stroke of width 8 becomes 3.6; one of width 2 would be 0.9 and is held at 1.
    return stroke == StrokeKind::thin ? std::max(0.45 * width, 1.0) : width;
}

// The third point counts only while `curved` is set. Otherwise the midpoint of the ends is used,
// so a straight arrow still offers a bend handle on its middle.
QPointF Annotation::bendPoint() const
{
    if (curved && points.size() >= 3)
        return points[2];
    if (points.size() >= 2)
        return (points[0] + points[1]) * 0.5;
    if (points.size() == 1)
        return points[0];
    return rect.normalized().topLeft();
}

bool Annotation::hasOutline() const
{
    return outline.value_or(false) && canHaveOutline(kind);
}

double Annotation::outlineWidth(double scale) const
{
    // Width 8 gives 2.4; a thin stroke of width 8 gives 1.08, so at scale 1 the floor of 1.25
    // applies.
    return std::max(0.3 * effectiveWidth(), 1.25 * scale);
}

QRectF Annotation::bounds() const
{
    // Width 8 pads by 6, and by 10.4 with an outline. An arrow takes three times the pad; the
    // kinds that return the plain box take none.
    double pad = 0.5 * width + 2;
    if (hasOutline())
        pad += 0.3 * width + 2;
    switch (kind) {
    case AnnotationKind::arrow: {
        // A bent arrow can leave the box of its two ends, so the box is taken over points along
        // the curve.
        const QRectF box
            = curved ? boundsOfPoints(quadCurvePoints(p0(), bendPoint(), p1(), 8)) : boxOf(p0(), p1());
        return grownRect(box, 3 * pad);
    }
    case AnnotationKind::line:
    case AnnotationKind::measure:
        return grownRect(boxOf(p0(), p1()), pad);
    case AnnotationKind::rect:
    case AnnotationKind::ellipse:
        return grownRect(rect, pad);
    case AnnotationKind::pen:
    case AnnotationKind::highlighter:
        return grownRect(boundsOfPoints(points), pad);
    case AnnotationKind::text:
        if (fill > 0.5) {
            const QPointF tail = tailPoint();
            // The tail tip can lie outside the text box; it joins as a 1 by 1 box centred on it.
            return unite(rect.normalized(), QRectF(tail.x() - 0.5, tail.y() - 0.5, 1, 1));
        }
        return rect.normalized();
    case AnnotationKind::magnifier: {
        const double r = lensRadius();
        const QPointF c = tailPoint();
        return unite(rect.normalized(), QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
    }
    default:
        return rect.normalized();
    }
}

QRectF Annotation::frame() const
{
    if (isTwoPoint(kind)) {
        QRectF box = boxOf(p0(), p1());
        // The bend joins as a zero-size box, which unite() keeps.
        if (curved)
            box = unite(box, QRectF(bendPoint(), QSizeF(0, 0)));
        return box;
    }
    if (kind == AnnotationKind::pen || kind == AnnotationKind::highlighter)
        return boundsOfPoints(points);
    // The bounds of a magnifier carry no stroke margin, so they serve as its frame as well.
    if (kind == AnnotationKind::magnifier)
        return bounds();
    return rect.normalized();
}

bool Annotation::hitTest(const QPointF& p, double tol) const
{
    // The reach on each side of a stroke: width 8 and tolerance 3 give 7. An arrow adds its full
    // width to that and is hit within 15.
    const double u = std::max(2.0, 0.5 * width) + tol;
    const QRectF r = rect.normalized();
    switch (kind) {
    case AnnotationKind::arrow:
        if (curved)
            return isNearPolyline(quadCurvePoints(p0(), bendPoint(), p1(), 4), p, width + u);
        return segmentDistance(p, p0(), p1()) <= width + u;
    case AnnotationKind::line:
    case AnnotationKind::measure:
        return segmentDistance(p, p0(), p1()) <= u;
    case AnnotationKind::rect:
    case AnnotationKind::ellipse:
        // A filled shape is hit anywhere in its grown box, and so is a small one, whose hollow
        // middle would be hard to miss on purpose. With a reach of 7 that means a side under 28.
        // An ellipse uses its box here too.
        if (fill > 0.05 || r.width() < 4 * u || r.height() < 4 * u)
            return boxContains(grownRect(r, u), p);
        // A hollow rectangle is hit only in the band around its edge: inside the grown box but
        // outside the shrunk one.
        if (kind == AnnotationKind::rect)
            return boxContains(grownRect(r, u), p) && !boxContains(shrunk(r, u), p);
        {
            QPainterPath ellipse;
            ellipse.addEllipse(r);
            QPainterPathStroker stroker;
            // The stroker centres its band on the path, so twice the reach gives `u` on either
            // side.
            stroker.setWidth(2 * u);
            stroker.setCapStyle(Qt::RoundCap);
            stroker.setJoinStyle(Qt::RoundJoin);
            stroker.setMiterLimit(10);
            QPainterPath band = stroker.createStroke(ellipse);
            // Winding fill keeps places where the band overlaps itself; with the odd-even rule
            // they would cancel out and miss.
            band.setFillRule(Qt::WindingFill);
            return band.contains(p);
        }
    case AnnotationKind::pen:
    case AnnotationKind::highlighter:
        return isNearPolyline(points, p, u);
    case AnnotationKind::counter:
        return distance(p, r.center()) <= tol + r.width() * 0.5;
    case AnnotationKind::spotlight:
        if (!boxContains(grownRect(r, tol), p))
            return false;
        // Only the border of a spotlight is hit, so that its middle stays free for the marks
        // beneath. With tolerance 5, a box narrower than 30 is hit all over.
        return !boxContains(shrunk(r, 2 * tol), p) || r.width() < 6 * tol;
    case AnnotationKind::magnifier:
        return boxContains(grownRect(r, tol), p) || distance(p, tailPoint()) <= tol + lensRadius();
    default:
        return boxContains(grownRect(bounds(), tol), p);
    }
}

// The position in this list is the index that movingHandle() takes, so the two must change
// together.
QList<QPointF> Annotation::handles() const
{
    switch (kind) {
    case AnnotationKind::arrow:
        return { p0(), p1(), bendPoint() };
    case AnnotationKind::line:
    case AnnotationKind::measure:
        return { p0(), p1() };
    case AnnotationKind::pen:
    case AnnotationKind::highlighter:
        return rectHandles(frame());
    case AnnotationKind::text:
        // Plain text has no handles; the threshold is the one bounds() uses for the tail.
        if (fill > 0.5)
            return { tailPoint() };
        return {};
    case AnnotationKind::counter: {
        const QList<QPointF> all = rectHandles(rect);
        // The even entries only; movingHandle() turns 0 to 3 back into 0, 2, 4 and 6.
        return { all[0], all[2], all[4], all[6] };
    }
    case AnnotationKind::magnifier: {
        QList<QPointF> all = rectHandles(rect);
        // The tail point comes after the box handles, and movingHandle() expects it at index 8.
        all.append(tailPoint());
        return all;
    }
    default:
        return rectHandles(rect);
    }
}

Annotation Annotation::movingHandle(int i, bool constrain, const QPointF& q) const
{
    // Only the copy changes, so the anchors and boxes below are read from the state before this
    // drag.
    Annotation a = *this;
    const QRectF r = rect.normalized();
    switch (kind) {
    case AnnotationKind::arrow:
    case AnnotationKind::line:
    case AnnotationKind::measure: {
        // Dragging the bend turns `curved` on. A list of two ends gains the bend as its third
        // point, the one bendPoint() reads.
        if (i == 2) {
            a.curved = true;
            if (a.points.size() <= 2)
                a.points.append(q);
            else
                a.points[2] = q;
            return a;
        }
        if (i != 0 && i != 1)
            return a;
        QPointF anchor;
        if (i == 0)
            anchor = points.size() >= 2 ? points[1] : (points.isEmpty() ? r.topLeft() : points[0]);
        else
            anchor = points.isEmpty() ? r.topLeft() : points[0];
        QPointF target = q;
        // The direction snaps to a multiple of 45° and the length stays. A drag of (10, 4) points
        // at about 21.8°, so it turns level and reaches about 10.77 along x.
        if (constrain) {
            const QPointF d = q - anchor;
            const double len = std::hypot(d.x(), d.y());
            const double step = M_PI / 4;
            const double angle = roundAway(std::atan2(d.y(), d.x()) / step) * step;
            target = anchor + QPointF(std::cos(angle), std::sin(angle)) * len;
        }
        // A missing end is added so that the dragged index exists.
        while (a.points.size() <= i)
            a.points.append(a.points.isEmpty() ? r.topLeft() : a.points.last());
        const QPointF old = a.points[i];
        a.points[i] = target;
        // Half the movement of the end keeps the bend in the same place relative to the midpoint:
        // an end moved by 20 takes the bend along by 10.
        if (a.points.size() >= 3 && a.curved)
            a.points[2] += (target - old) * 0.5;
        return a;
    }
    case AnnotationKind::pen:
    case AnnotationKind::highlighter: {
        const QRectF old = frame();
        const QRectF fresh = resizeRect(i, constrain, old, q);
        // A stroke that is practically flat on one axis keeps its scale of 1 there, which avoids
        // dividing by a side near zero.
        const double sx = old.width() > 0.5 ? fresh.width() / old.width() : 1;
        const double sy = old.height() > 0.5 ? fresh.height() / old.height() : 1;
        // Each point keeps its relative place: with the left edge staying at 10 and the width
        // going from 100 to 150, x = 60 becomes 10 + 50 × 1.5 = 85.
        for (QPointF& p : a.points)
            p = fresh.topLeft() + QPointF((p.x() - old.left()) * sx, (p.y() - old.top()) * sy);
        return a;
    }
    case AnnotationKind::counter: {
        static constexpr int corners[] = { 0, 2, 4, 6 };
        const int j = corners[std::clamp(i, 0, 3)];
        const QRectF dragged = resizeRect(j, true, r, q);
        // The counter stays a square around its old centre, at least 12 wide, so dragging one
        // corner moves all four.
        const double side = std::max({ 12.0, dragged.width(), dragged.height() });
        const QPointF c = r.center();
        a.rect = QRectF(c.x() - side / 2, c.y() - side / 2, side, side);
        return a;
    }
    case AnnotationKind::magnifier:
        if (i == 8)
            a.points = { q };
        else
            a.rect = resizeRect(i, constrain, r, q);
        return a;
    case AnnotationKind::text:
        // The only handle of a text is its tail tip, so the index does not matter and the box
        // stays put.
        a.points = { q };
        return a;
    default:
        a.rect = resizeRect(i, constrain, r, q);
        // The longer side is used for both; setSize() keeps the top-left corner in place,
        // whichever handle is dragged.
        if (kind == AnnotationKind::ellipse && constrain) {
            const double side = std::max(a.rect.width(), a.rect.height());
            a.rect.setSize(QSizeF(side, side));
        }
        return a;
    }
}

void Annotation::move(double dx, double dy)
{
    const QPointF offset(dx, dy);
    for (QPointF& p : points)
        p += offset;
    // The box moves for every kind, because its origin stands in for missing ends.
    rect.translate(offset);
}

void Annotation::scaled(double k, double sx, double sy)
{
    for (QPointF& p : points)
        p = QPointF(p.x() * sx, p.y() * sy);
    const QRectF r = rect.normalized();
    if (keepsUpright(kind)) {
        // A 100 by 40 box centred on (200, 100), with sx 2, sy 1 and k 1.5, becomes 150 by 60
        // centred on (400, 100). Its size thus grows in step with the font size.
        const QPointF c(r.center().x() * sx, r.center().y() * sy);
        const QSizeF size(r.width() * k, r.height() * k);
        rect = QRectF(c.x() - size.width() / 2, c.y() - size.height() / 2, size.width(), size.height());
    } else {
        rect = boxOf(QPointF(r.left() * sx, r.top() * sy), QPointF(r.right() * sx, r.bottom() * sy));
    }
    width *= k;
    fontSize *= k;
    corner *= k;
    // `param` is a length only for pixelate, as its block size; for the other kinds it is a ratio
    // or strength and must not scale.
    if (kind == AnnotationKind::pixelate)
        param *= k;
}

void Annotation::transformed(const std::function<QPointF(const QPointF&)>& map, double k)
{
    for (QPointF& p : points)
        p = map(p);
    const QRectF r = rect.normalized();
    if (keepsUpright(kind)) {
        const QPointF c = map(r.center());
        const QSizeF size(r.width() * k, r.height() * k);
        rect = QRectF(c.x() - size.width() / 2, c.y() - size.height() / 2, size.width(), size.height());
    } else {
        // Two opposite corners describe the new box only if `map` keeps edges horizontal or
        // vertical, as quarter turns and mirroring do. boxOf() puts the mapped corners back in
        // order.
        rect = boxOf(map(r.topLeft()), map(r.bottomRight()));
    }
    width *= k;
    fontSize *= k;
    corner *= k;
    if (kind == AnnotationKind::pixelate)
        param *= k;
}
