#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

// Point samplers and path builders of annotation geometry, in image pixels. Pure functions.

// m + 1 points of the quadratic Bézier a → b with control c; at least three.
QList<QPointF> quadCurvePoints(const QPointF& a, const QPointF& c, const QPointF& b, double step);
// Points along a → b, both ends included; at least two.
QList<QPointF> linePoints(const QPointF& a, const QPointF& b, double step);
// Points around the rectangle's four edges, each corner twice.
QList<QPointF> rectOutlinePoints(const QRectF& rect, double step);
// At least twelve points around the inscribed ellipse; the first is not repeated.
QList<QPointF> ellipseOutlinePoints(const QRectF& rect, double step);
// The eight handles: corners and edge middles clockwise from the top left.
QList<QPointF> rectHandles(const QRectF& rect);
// The rectangle with handle `index` dragged to `point`; flips past the opposite edge.
QRectF resizeRect(int index, bool keepAspect, const QRectF& rect, const QPointF& point);
double segmentDistance(const QPointF& p, const QPointF& a, const QPointF& b);
bool isNearPolyline(const QList<QPointF>& points, const QPointF& p, double limit);
QRectF boundsOfPoints(const QList<QPointF>& points);
// Ramer–Douglas–Peucker with an explicit stack; kept points in input order.
QList<QPointF> simplifyPoints(const QList<QPointF>& points, double tolerance);
// Quadratic curves through the midpoints of consecutive points.
QPainterPath smoothPath(const QList<QPointF>& points, bool closed);
// The points displaced along their normals by a seeded wobble, then smoothed.
QPainterPath scribblePath(const QList<QPointF>& points, bool closed, double amplitude, double seed);

// The normalised rectangle grown by d on every side (shrunk for negative d).
QRectF grownRect(const QRectF& rect, double d);
