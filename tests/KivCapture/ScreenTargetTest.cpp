// Screen targets from their parts: the flip between the two coordinate systems, the scale floor,
// and which target holds a rectangle.
#include "KivCapture/ScreenTarget.h"

#include <gtest/gtest.h>

namespace {

// Checks screen geometry as plain arithmetic, with nullptr as the first argument of make so that
// no real display takes part. The flip between top-left and bottom-left coordinates is pinned
// first, because the two frames of a target differ by that same flip. The last test then builds
// two targets side by side and asks which one a rectangle belongs to.
TEST(ScreenTargetTest, FlipIsItsOwnInverse)
{
    const double height = 900;
    EXPECT_EQ(flipCoordinates(QPointF(10, 100), height), QPointF(10, 800));
    // A point only mirrors its y, 900 - 100 = 800. A rectangle also gives up its height, 900 - 100
    // - 200 = 600, because its origin moves to the opposite edge.
    EXPECT_EQ(flipCoordinates(QRectF(10, 100, 300, 200), height), QRectF(10, 600, 300, 200));
    for (const QRectF rect :
        { QRectF(10, 100, 300, 200), QRectF(-1440, -300, 1440, 900), QRectF(0.5, 0.25, 3, 7) }) {
        EXPECT_EQ(flipCoordinates(flipCoordinates(rect, height), height), rect);
        EXPECT_EQ(flipCoordinates(flipCoordinates(rect.center(), height), height), rect.center());
    }
}

TEST(ScreenTargetTest, TargetsKeepBothFramesAndAScaleOfAtLeastOne)
{
    struct Row {
        const char* name;
        QRectF geometry; // top-left coordinates
        double backingScale;
        QRectF frame; // bottom-left coordinates
        double scale;
    };
    // The primary screen is 1440 × 900.
    const Row rows[] = {
        { "primary", QRectF(0, 0, 1440, 900), 2, QRectF(0, 0, 1440, 900), 2 },
        { "above the primary", QRectF(0, -1080, 1920, 1080), 1, QRectF(0, 900, 1920, 1080), 1 },
        { "left of the primary", QRectF(-1280, 0, 1280, 1024), 0.5, QRectF(-1280, -124, 1280, 1024), 1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ScreenTarget target = ScreenTarget::make(nullptr, 3, row.geometry, row.backingScale, 900);
        EXPECT_EQ(target.cgFrame, row.geometry);
        // With a primary height of 900, the screen above gives 900 + 1080 - 1080 = 900, and the
        // taller left one gives 900 - 0 - 1024 = -124.
        EXPECT_EQ(target.frame, row.frame);
        // A backing scale of 0.5 is raised to 1, while 1 and 2 pass through unchanged.
        EXPECT_EQ(target.scale, row.scale);
        EXPECT_EQ(target.displayID, 3u);
        EXPECT_EQ(target.colorSpaceName, kColorSpaceSRGB);
        EXPECT_FALSE(target.frozen.has_value());
    }
}

TEST(ScreenTargetTest, RectangleGoesToTheScreenHoldingMostOfIt)
{
    const QList<ScreenTarget> targets { ScreenTarget::make(nullptr, 1, QRectF(0, 0, 1000, 800), 1, 800),
        ScreenTarget::make(nullptr, 2, QRectF(1000, 0, 1000, 800), 1, 800) };
    struct Row {
        const char* name;
        QRectF rect;
        std::optional<quint32> display;
    };
    // The screens meet at x = 1000. A rectangle from 700 to 1100 has 300 of its width on the first
    // and 100 on the second. One starting at x = 2000 or y = 800 shares an edge but no area, so it
    // belongs to no screen.
    const Row rows[] = {
        { "300 left, 100 right", QRectF(700, 100, 400, 200), 1 },
        { "100 left, 300 right", QRectF(900, 100, 400, 200), 2 },
        { "equal parts: the earlier screen", QRectF(800, 100, 400, 200), 1 },
        { "touching an edge only", QRectF(2000, 100, 50, 50), std::nullopt },
        { "touching the bottom edge only", QRectF(100, 800, 50, 50), std::nullopt },
        { "outside every screen", QRectF(0, 900, 50, 50), std::nullopt },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<ScreenTarget> target = ScreenTarget::forRect(targets, row.rect);
        EXPECT_EQ(target ? std::optional<quint32>(target->displayID) : std::nullopt, row.display);
    }
}

} // namespace
