/*
 * Checks the geometry of annotations as plain numbers, without rendering: bounds, frames, hit
 * tests, handle drags, scaling, and the point lists and paths that strokes are built from. `make`
 * builds an annotation, a test adjusts the fields it is about, and the result is compared with
 * values worked out by hand. Larger sets of cases sit in tables whose row name goes into
 * SCOPED_TRACE, so a failure tells which case broke.
 */
#include "KivEditor/Annotation.h"
#include "KivEditor/AnnotationPaths.h"
#include "tests/KivEditor/support/EditorFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace EditorFixtures;

namespace {

// The default width of 8 feeds the expected numbers below, since half of it is part of the pads
// and hit bands. Changing it shifts expectations in several tests at once.
Annotation make(AnnotationKind kind, QList<QPointF> points = {}, QRectF rect = {}, double width = 8)
{
    Annotation a(kind);
    a.points = std::move(points);
    a.rect = rect;
    a.width = width;
    return a;
}

} // namespace

TEST(AnnotationGeometry, BoundsByKind)
{
    // pad = 0.5 × 8 + 2 = 6; with outline 6 + 0.3 × 8 + 2 = 10.4.
    struct Row {
        const char* name;
        Annotation annotation;
        QRectF bounds;
    };
    Annotation outlined = make(AnnotationKind::line, { { 0, 0 }, { 10, 0 } });
    outlined.outline = true;
    Annotation outlineIgnored = make(AnnotationKind::measure, { { 0, 0 }, { 10, 0 } });
    outlineIgnored.outline = true;
    // The fill makes the text a bubble, so its point counts as a tail: the bounds reach half a
    // pixel past the tip, to 100.5. Unfilled text with the same point keeps its 20 × 10 box.
    Annotation bubble = make(AnnotationKind::text, { { 100, 100 } }, QRectF(0, 0, 20, 10));
    bubble.fill = 1;
    Annotation lens = make(AnnotationKind::magnifier, { { 100, 0 } }, QRectF(0, 0, 10, 20));
    // The lens circle around (100, 0) spans x 80 to 120 and y −20 to 20; joined with the source
    // box that gives (0, −20) to (120, 20).
    lens.param = 2; // r = 20 × 0.5 × 2 = 20
    // Arrows pad by 3 × 6 = 18: points (0, 0) and (10, 20) give −18 to 28 across and −18 to 38
    // down. Without points the rect's corner stands in, hence 5 − 18 = −13. The plain line lists
    // its far end first, as the order of points must not matter.
    const Row rows[] = {
        { "arrow without points: square of side 6 × pad at the origin",
            make(AnnotationKind::arrow, {}, QRectF(5, 5, 0, 0)), QRectF(-13, -13, 36, 36) },
        { "straight arrow grows by 3 × pad", make(AnnotationKind::arrow, { { 0, 0 }, { 10, 20 } }),
            QRectF(-18, -18, 46, 56) },
        { "line grows by pad", make(AnnotationKind::line, { { 10, 20 }, { 0, 0 } }), QRectF(-6, -6, 22, 32) },
        { "outline adds to the pad", outlined, QRectF(-10.4, -10.4, 30.8, 20.8) },
        { "measure never takes an outline", outlineIgnored, QRectF(-6, -6, 22, 12) },
        { "rect", make(AnnotationKind::rect, {}, QRectF(10, 10, 20, 20)), QRectF(4, 4, 32, 32) },
        { "pen", make(AnnotationKind::pen, { { 0, 0 }, { 4, 2 }, { 2, 8 } }), QRectF(-6, -6, 16, 20) },
        { "plain text is its box", make(AnnotationKind::text, { { 100, 100 } }, QRectF(0, 0, 20, 10)),
            QRectF(0, 0, 20, 10) },
        { "bubble reaches its tail", bubble, QRectF(0, 0, 100.5, 100.5) },
        { "magnifier reaches its lens", lens, QRectF(0, -20, 120, 40) },
        { "counter is its box", make(AnnotationKind::counter, {}, QRectF(1, 2, 3, 4)), QRectF(1, 2, 3, 4) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        expectRect(row.annotation.bounds(), row.bounds);
    }
}

TEST(AnnotationGeometry, FrameAndBendPoint)
{
    Annotation arrow = make(AnnotationKind::arrow, { { 0, 0 }, { 10, 0 } });
    arrow.curved = true; // only two points: the bend is the midpoint
    expectPoint(arrow.bendPoint(), QPointF(5, 0));
    arrow.points.append(QPointF(5, -30));
    expectPoint(arrow.bendPoint(), QPointF(5, -30));
    // The frame takes in the bend but, unlike the bounds, adds no pad: y runs from −30 to 0.
    expectRect(arrow.frame(), QRectF(0, -30, 10, 30));
    expectRect(make(AnnotationKind::pen).frame(), QRectF(0, 0, 0, 0));
}

TEST(AnnotationGeometry, HitTestsPerKind)
{
    // Added to half the stroke width to give U. Several rows sit just on either side of such a
    // limit, so a changed term flips them.
    const double tol = 6;
    struct Row {
        const char* name;
        Annotation annotation;
        QPointF point;
        bool hit;
    };
    // An unfilled 200 × 200 rectangle of width 8: U = 4 + 6 = 10.
    const Annotation frame = make(AnnotationKind::rect, {}, QRectF(0, 0, 200, 200));
    Annotation filled = frame;
    filled.fill = 0.1;
    const Annotation ring = make(AnnotationKind::ellipse, {}, QRectF(0, 0, 200, 100));
    const Annotation spot = make(AnnotationKind::spotlight, {}, QRectF(0, 0, 10, 50));
    const Annotation wideSpot = make(AnnotationKind::spotlight, {}, QRectF(0, 0, 100, 100));
    // The third point is the control point of a quadratic curve, not a point on it: halfway along,
    // y is 0.5 × 100 = 50, so the apex is (50, 50).
    Annotation curved = make(AnnotationKind::arrow, { { 0, 0 }, { 100, 0 }, { 50, 100 } });
    curved.curved = true;
    const Annotation counter = make(AnnotationKind::counter, {}, QRectF(0, 0, 20, 20));
    Annotation lens = make(AnnotationKind::magnifier, { { 200, 200 } }, QRectF(0, 0, 10, 10));
    lens.param = 2; // r = 10
    // The limits by kind: a line reaches U = 10, inclusive. A straight arrow adds its width, 10 +
    // 8 = 18, so 17 hits and 19 misses. A counter reaches 10 + 6 = 16 from its centre (10, 10), so
    // y = 26 hits and 27 misses.
    const Row rows[] = {
        { "rect border band, 5 px inside the edge", frame, { 5, 100 }, true },
        { "rect centre is not hit", frame, { 100, 100 }, false },
        { "rect just outside the band", frame, { -11, 100 }, false },
        { "filled rect is hit inside", filled, { 100, 100 }, true },
        { "ellipse on its outline", ring, { 100, 0 }, true },
        { "ellipse centre", ring, { 100, 50 }, false },
        { "ellipse box corner is off the outline", ring, { 2, 2 }, false },
        { "thin spotlight anywhere inside", spot, { 5, 25 }, true },
        { "thin spotlight far away", spot, { 110, 25 }, false },
        { "wide spotlight middle is not hit", wideSpot, { 50, 50 }, false },
        { "wide spotlight border", wideSpot, { 3, 50 }, true },
        { "straight arrow near its shaft", make(AnnotationKind::arrow, { { 0, 0 }, { 100, 0 } }), { 50, 17 },
            true },
        { "straight arrow beyond width + U", make(AnnotationKind::arrow, { { 0, 0 }, { 100, 0 } }),
            { 50, 19 }, false },
        { "line within U", make(AnnotationKind::line, { { 0, 0 }, { 100, 0 } }), { 50, 10 }, true },
        { "line beyond U", make(AnnotationKind::line, { { 0, 0 }, { 100, 0 } }), { 50, 11 }, false },
        { "curved arrow at its apex", curved, { 50, 50 }, true },
        { "curved arrow on the chord", curved, { 50, 0 }, false },
        { "pen near a segment", make(AnnotationKind::pen, { { 0, 0 }, { 10, 10 } }), { 5, 12 }, true },
        { "counter inside tol + radius", counter, { 10, 26 }, true },
        { "counter outside", counter, { 10, 27 }, false },
        { "magnifier lens", lens, { 200, 215 }, true },
        { "magnifier between box and lens", lens, { 100, 100 }, false },
        { "pixelate uses bounds grown by tol", make(AnnotationKind::pixelate, {}, QRectF(0, 0, 10, 10)),
            { 16, 5 }, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.annotation.hitTest(row.point, tol), row.hit);
    }
}

TEST(AnnotationGeometry, ResizeRectExamples)
{
    // Handles run clockwise from the top left corner, 0: 3 is the right side, 4 the bottom right,
    // 5 the bottom, 6 the bottom left. The 2:1 shape is kept here; the dragged width of 300 beats
    // the 120 implied by a height of 60, so the height becomes 150.
    expectRect(resizeRect(4, true, QRectF(0, 0, 100, 50), QPointF(300, 60)), QRectF(0, 0, 300, 150));
    // Dragging the corner past the fixed one at (30, 30) flips the box over; width and height
    // still come out positive.
    expectRect(resizeRect(0, false, QRectF(10, 10, 20, 20), QPointF(50, 50)), QRectF(30, 30, 20, 20));
    // The width implied by a tall drag decides when it exceeds the dragged width.
    expectRect(resizeRect(6, true, QRectF(0, 0, 100, 50), QPointF(90, 200)), QRectF(-300, 0, 400, 200));
    // Edge handles move one side, whatever keepAspect says.
    expectRect(resizeRect(3, true, QRectF(0, 0, 100, 50), QPointF(40, 999)), QRectF(0, 0, 40, 50));
}

TEST(AnnotationGeometry, DraggingHandles)
{
    // Shift at 30° rounds to 45°, at 20° to 0°; the distance stays 100.
    const Annotation line = make(AnnotationKind::line, { { 0, 0 }, { 50, 0 } });
    const double deg = M_PI / 180;
    Annotation moved
        = line.movingHandle(1, true, QPointF(100 * std::cos(30 * deg), 100 * std::sin(30 * deg)));
    expectPoint(moved.points[1], QPointF(100 * std::cos(45 * deg), 100 * std::sin(45 * deg)));
    moved = line.movingHandle(1, true, QPointF(100 * std::cos(20 * deg), 100 * std::sin(20 * deg)));
    expectPoint(moved.points[1], QPointF(100, 0));

    // Bending a two-point arrow appends the bend and curves it; moving an end then drags the bend
    // by half as much.
    Annotation arrow = make(AnnotationKind::arrow, { { 0, 0 }, { 100, 0 } });
    arrow = arrow.movingHandle(2, false, QPointF(50, 40));
    // Has to stop the test on failure, because points[2] is read below.
    ASSERT_EQ(arrow.points.size(), 3);
    EXPECT_TRUE(arrow.curved);
    arrow = arrow.movingHandle(1, false, QPointF(110, 0));
    expectPoint(arrow.points[2], QPointF(55, 40));

    // A counter keeps its centre and never goes below 12 px.
    Annotation counter = make(AnnotationKind::counter, {}, QRectF(0, 0, 40, 40));
    // The corner at (35, 35) leaves 5 px to (40, 40), which is raised to 12. Around the centre
    // (20, 20) that puts the origin at 20 − 6 = 14.
    expectRect(counter.movingHandle(0, false, QPointF(35, 35)).rect, QRectF(14, 14, 12, 12));

    // A vertical pen stroke keeps its x when a side handle is dragged.
    Annotation pen = make(AnnotationKind::pen, { { 10, 0 }, { 10, 50 } });
    // The stroke's frame has no width, so there is no ratio to scale x by; x must come out
    // unchanged, not infinite or NaN.
    const Annotation widened = pen.movingHandle(3, false, QPointF(60, 25));
    expectPoint(widened.points[0], QPointF(10, 0));
    expectPoint(widened.points[1], QPointF(10, 50));
    // and scales its y with the bottom edge.
    expectPoint(pen.movingHandle(5, false, QPointF(10, 100)).points[1], QPointF(10, 100));

    // Text moves its tail whatever the handle; the magnifier's handle 8 is the lens.
    Annotation text = make(AnnotationKind::text, {}, QRectF(0, 0, 10, 10));
    EXPECT_EQ(text.movingHandle(5, false, QPointF(7, 8)).points, (QList<QPointF> { { 7, 8 } }));
    Annotation lens = make(AnnotationKind::magnifier, { { 1, 1 } }, QRectF(0, 0, 10, 10));
    EXPECT_EQ(lens.movingHandle(8, false, QPointF(70, 80)).points, (QList<QPointF> { { 70, 80 } }));
    // Eight handles of the box plus the lens, which therefore has index 8.
    EXPECT_EQ(lens.handles().size(), 9);

    // Shift makes an ellipse a circle from its origin.
    Annotation ellipse = make(AnnotationKind::ellipse, {}, QRectF(0, 0, 10, 10));
    expectRect(ellipse.movingHandle(5, true, QPointF(5, 30)).rect, QRectF(0, 0, 30, 30));
}

TEST(AnnotationGeometry, ScaleAndTransform)
{
    // A quarter turn clockwise of a 300 × 200 image: (x, y) → (H − y, x).
    const auto clockwise = [](const QPointF& p) { return QPointF(200 - p.y(), p.x()); };
    Annotation box = make(AnnotationKind::rect, {}, QRectF(10, 20, 50, 30));
    // Corners (10, 20) and (60, 50) map to (180, 10) and (150, 60), so the sides swap to 30 × 50.
    box.transformed(clockwise, 1);
    expectRect(box.rect, QRectF(150, 10, 30, 50));
    Annotation text = make(AnnotationKind::text, {}, QRectF(10, 20, 50, 30));
    // Text stays upright: its size is kept and its centre mapped, from (35, 35) to (165, 35),
    // which puts the corner at (140, 20).
    text.transformed(clockwise, 1);
    expectRect(text.rect, QRectF(140, 20, 50, 30));

    Annotation pixels = make(AnnotationKind::pixelate, { { 10, 10 } }, QRectF(100, 0, 100, 100), 4);
    pixels.param = 12;
    pixels.fontSize = 20;
    // The first factor scales sizes (width, font size, param), the other two scale x and y of rect
    // and points.
    pixels.scaled(0.75, 0.5, 1);
    expectRect(pixels.rect, QRectF(50, 0, 50, 100));
    expectPoint(pixels.points[0], QPointF(5, 10));
    EXPECT_DOUBLE_EQ(pixels.width, 3);
    EXPECT_DOUBLE_EQ(pixels.fontSize, 15);
    EXPECT_DOUBLE_EQ(pixels.param, 9);

    Annotation counter = make(AnnotationKind::counter, {}, QRectF(90, 90, 20, 20));
    // The centre follows the axis factors, (100, 100) to (50, 100), while the side takes 0.75 and
    // stays square at 15: 50 − 7.5 = 42.5.
    counter.scaled(0.75, 0.5, 1);
    expectRect(counter.rect, QRectF(42.5, 92.5, 15, 15));
}

TEST(AnnotationPaths, Samplers)
{
    const QPointF p(3, 4);
    EXPECT_EQ(quadCurvePoints(p, p, p, 4), (QList<QPointF> { p, p, p }));
    EXPECT_EQ(linePoints(p, p, 4), (QList<QPointF> { p, p }));
    EXPECT_EQ(linePoints({ 0, 0 }, { 10, 0 }, 4).size(), 3);
    // The outline is about 6.3 long, under two steps of 4, so the 12 points come from a lower
    // limit and not from the step.
    EXPECT_EQ(ellipseOutlinePoints(QRectF(0, 0, 2, 2), 4).size(), 12);
    const auto outline = rectOutlinePoints(QRectF(0, 0, 10, 10), 100);
    EXPECT_EQ(outline.size(), 8);
    EXPECT_EQ(outline.first(), QPointF(0, 0));
    EXPECT_EQ(outline.last(), QPointF(0, 0));
    const auto curve = quadCurvePoints({ 0, 0 }, { 50, 50 }, { 100, 0 }, 8);
    EXPECT_EQ(curve.first(), QPointF(0, 0));
    EXPECT_EQ(curve.last(), QPointF(100, 0));
    // The length is taken as the two legs to the control point, 2 × 70.7 = 141.4; a step of 8
    // makes that 17 steps and 18 points.
    EXPECT_EQ(curve.size(), static_cast<int>(2 * std::hypot(50, 50) / 8) + 1);
}

TEST(AnnotationPaths, SimplifyAndSmooth)
{
    const QList<QPointF> collinear { { 0, 0 }, { 5, 0 }, { 10, 0 } };
    EXPECT_EQ(simplifyPoints(collinear, 1).size(), 2);
    EXPECT_EQ(simplifyPoints(collinear, 0).size(), 3);
    // A zig-zag keeps the corners above the tolerance, in order.
    const QList<QPointF> zig { { 0, 0 }, { 10, 10 }, { 20, 0 }, { 30, 0.2 }, { 40, 0 } };
    // (30, 0.2) lies 0.2 off the line between its neighbours, under the tolerance of 1, and is
    // dropped.
    EXPECT_EQ(simplifyPoints(zig, 1), (QList<QPointF> { { 0, 0 }, { 10, 10 }, { 20, 0 }, { 40, 0 } }));

    const QPainterPath dot = smoothPath({ { 5, 5 } }, false);
    EXPECT_EQ(dot.elementCount(), 2);
    EXPECT_DOUBLE_EQ(dot.elementAt(1).x, 5.01);
    const QPainterPath closed = smoothPath({ { 0, 0 }, { 10, 0 }, { 10, 10 } }, true);
    EXPECT_EQ(closed.currentPosition(), QPointF(5, 5)); // back at the start: midpoint of last and first

    // Open scribbles keep their ends; the wobble depends only on index and seed.
    const QList<QPointF> stroke { { 0, 0 }, { 10, 0 }, { 20, 0 }, { 30, 0 } };
    const QPainterPath a = scribblePath(stroke, false, 3, 42);
    EXPECT_EQ(a.elementAt(0).x, 0);
    EXPECT_EQ(a.elementAt(0).y, 0);
    EXPECT_EQ(a.currentPosition(), QPointF(30, 0));
    EXPECT_EQ(a, scribblePath(stroke, false, 3, 42));
    EXPECT_NE(a, scribblePath(stroke, false, 3, 43));
}
