// Move snapping and highlighter straightening, as plain arithmetic over image pixels.
#include "KivEditor/CanvasView/CanvasSnapping.h"

#include <gtest/gtest.h>

namespace {

Annotation snapBox(const QRectF& rect)
{
    Annotation a(AnnotationKind::rect);
    a.rect = rect;
    return a;
}

} // namespace

TEST(CanvasSnapping, MoveSnapsToTheNearestEdgeOrCentre)
{
    // Its edges and centre lie at 300, 350 and 400 on both axes, so a row can snap on either axis
    // without the other.
    const Annotation other = snapBox(QRectF(300, 300, 100, 100));
    const QSizeF image(1000, 800);
    struct Row {
        const char* name;
        QRectF moving;
        QPointF delta;
        QPointF expected;
        int guides;
    };
    // First row: the left edge lands at 100 + 303 = 403, 3 past the edge at 400, so the delta
    // drops to 300. Last row: the left edge lands at 6, exactly the reach, and stays because only
    // smaller distances snap.
    const Row rows[] = {
        { "left edge onto the other's right edge", { 100, 100, 50, 50 }, { 303, 0 }, { 300, 0 }, 1 },
        { "centres line up on both axes", { 0, 0, 20, 20 }, { 342, 338 }, { 340, 340 }, 2 },
        { "out of reach: no snap", { 100, 600, 50, 50 }, { 20, 20 }, { 20, 20 }, 0 },
        { "image edge", { 100, 600, 50, 50 }, { -97, 0 }, { -100, 0 }, 1 },
        { "exactly the threshold away does not snap", { 100, 600, 50, 50 }, { -94, 0 }, { -94, 0 }, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Annotation moving = snapBox(row.moving);
        const auto snap = CanvasSnapping::snapMove({ moving }, row.delta, { other, moving }, image, 6);
        EXPECT_NEAR(snap.delta.x(), row.expected.x(), 1e-9);
        EXPECT_NEAR(snap.delta.y(), row.expected.y(), 1e-9);
        // One guide per snapped axis, hence two when both centres line up.
        EXPECT_EQ(snap.guides.size(), row.guides);
    }
}

TEST(CanvasSnapping, MovedAnnotationsAreNotTheirOwnTargets)
{
    // Two moved boxes: neither pulls the group towards itself.
    const Annotation a = snapBox(QRectF(100, 100, 40, 40));
    const Annotation b = snapBox(QRectF(200, 100, 40, 40));
    // Both left edges move 3 from where they started, within the reach of 6, so counting the moved
    // boxes as targets would pull the delta back to 0. The image is large enough to keep its own
    // edges out of reach.
    const auto snap = CanvasSnapping::snapMove({ a, b }, QPointF(3, 0), { a, b }, QSizeF(5000, 5000), 6);
    EXPECT_EQ(snap.delta, QPointF(3, 0));
    EXPECT_TRUE(snap.guides.isEmpty());
}

TEST(CanvasSnapping, HighlighterBecomesABandAlongTheLine)
{
    RecognizedLine line;
    line.rect = QRectF(50, 100, 300, 20);
    Annotation h(AnnotationKind::highlighter);
    // The stroke starts at x 20, left of the line, and wobbles around its middle at y 110.
    h.points = { { 20, 107 }, { 120, 113 }, { 250, 109 } };
    EXPECT_TRUE(CanvasSnapping::snapHighlighterToText(h, { line }));
    ASSERT_EQ(h.points.size(), 2);
    // The start is pulled in to the line's left edge at 50; the end at 250 already lies within the
    // line and keeps its x.
    EXPECT_EQ(h.points[0], QPointF(50, 110));
    EXPECT_EQ(h.points[1], QPointF(250, 110));
    EXPECT_NEAR(h.width, 23, 1e-9);

    Annotation steep(AnnotationKind::highlighter);
    // Runs 10 across and 60 down: it starts on the line but does not follow it, so it must be
    // refused with its points untouched.
    steep.points = { { 60, 100 }, { 70, 160 } };
    const auto before = steep.points;
    EXPECT_FALSE(CanvasSnapping::snapHighlighterToText(steep, { line }));
    EXPECT_EQ(steep.points, before);
}
