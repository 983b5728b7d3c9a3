#include "KivShell/MenuRows/StatusHint.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusHintTest, BubbleSitsUnderTheAnchorAndStaysInsideTheVisibleArea)
{
    // A 1920-wide screen whose top 24 points are a panel (y downwards).
    const QRectF visible(0, 24, 1920, 1056);
    struct Case {
        const char* name;
        std::optional<QRectF> anchor;
        QRectF area;
        QPointF origin;
        double arrowX;
        QSizeF size = QSizeF(300, 60);
    };
    const Case cases[] = {
        // The arrow tip under the middle of the icon, the top 2 below its bottom edge.
        { "middle of the bar", QRectF(900, 0, 24, 24), visible, QPointF(762, 26), 150 },
        // Near the right end the bubble stops 8 inside and the arrow moves over to the icon.
        { "right end", QRectF(1890, 0, 24, 24), visible, QPointF(1612, 26), 290 },
        { "left end", QRectF(0, 0, 20, 24), visible, QPointF(8, 26), 2 },
        // Without an anchor: centred 80 left of the right edge, 2 below the visible top; a wider
        // bubble is kept 8 inside.
        { "no anchor", std::nullopt, visible, QPointF(1790, 26), 50, QSizeF(100, 40) },
        { "no anchor, wide bubble", std::nullopt, visible, QPointF(1612, 26), 228 },
        // On a screen narrower than the bubble, the right-hand rule wins.
        { "narrow screen", QRectF(100, 0, 20, 20), QRectF(0, 0, 250, 500), QPointF(-58, 22), 168 },
        // An icon at the bottom of the screen: the bubble is kept 8 above the visible bottom.
        { "bottom panel", QRectF(900, 1056, 24, 24), QRectF(0, 0, 1920, 1050), QPointF(762, 982), 150 },
        // A second screen to the right.
        { "second screen", QRectF(2900, 0, 24, 24), QRectF(1920, 0, 1280, 1024), QPointF(2762, 26), 150 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HintPlacement placement = HintPlacement::compute(c.anchor, c.area, c.size);
        EXPECT_DOUBLE_EQ(placement.origin.x(), c.origin.x());
        EXPECT_DOUBLE_EQ(placement.origin.y(), c.origin.y());
        EXPECT_DOUBLE_EQ(placement.arrowX, c.arrowX);
    }
}

TEST(StatusHintTest, ArrowTipStaysNineteenInFromEitherSide)
{
    struct Case {
        double arrowX;
        double width;
        double tip;
    };
    const Case cases[] = {
        { 120, 300, 120 },
        { 2, 300, 19 },
        { 290, 300, 281 },
        // Narrower than 38: the upper limit is applied last.
        { 5, 30, 11 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arrowX);
        EXPECT_DOUBLE_EQ(MenuBarBubbleShape { c.arrowX }.tipX(c.width), c.tip);
    }
}

TEST(StatusHintTest, OutlineIsARoundedBodyWithAnArrowOnTop)
{
    const MenuBarBubbleShape shape { 100 };
    const QRectF rect(1, 1, 300, 60);
    const QPainterPath path = shape.path(rect);
    EXPECT_EQ(path.boundingRect(), rect);
    struct Probe {
        QPointF point;
        bool inside;
    };
    const Probe probes[] = {
        { { 101, 2 }, true }, // just below the tip
        { { 101 - 7, 3 }, false }, // beside the arrow, above the body
        { { 101 + 7, 3 }, false },
        { { 200, 5 }, false }, // above the body away from the arrow
        { { 150, 30 }, true }, // the body
        { { 2, 10 }, false }, // outside the top-left rounded corner
        { { 11, 10 }, true },
        { { 300, 60 }, false }, // outside the bottom-right rounded corner
        { { 295, 55 }, true },
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(probe.point.x()).arg(probe.point.y()).toStdString());
        EXPECT_EQ(path.contains(probe.point), probe.inside);
    }
    // The tip itself is a vertex of the outline.
    bool tipFound = false;
    for (int i = 0; i < path.elementCount(); ++i)
        tipFound = tipFound || (QPointF(path.elementAt(i)) == QPointF(101, 1));
    EXPECT_TRUE(tipFound);
}

} // namespace
