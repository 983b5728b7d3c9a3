/*
 * Checks the arithmetic that sizes and places a result panel next to a selected screen area. Most
 * tests run a table of rows through one static function, with SCOPED_TRACE naming the row that
 * fails. The expected numbers come from margins measured against the visible area, not the full
 * screen frame, so the 30 points at the top are left out. Coordinates grow downwards, and a panel
 * position means its top-left corner.
 */
#include "KivOCR/TextGrab/ResultPanelGeometry.h"

#include <gtest/gtest.h>

namespace {

const QRectF geometryScreenFrame(0, 0, 1440, 900);
// A panel along the top edge of the screen takes 30 points.
const QRectF geometryVisibleArea(0, 30, 1440, 870);

QList<ResultPanelGeometry::Screen> geometryOneScreen()
{
    return { { geometryScreenFrame, geometryVisibleArea } };
}

} // namespace

TEST(ResultPanelGeometryTest, WidthFollowsTheSelectionAndLongLines)
{
    const QString longLine(91, u'x');
    struct Row {
        const char* name;
        QString text;
        std::optional<QRectF> selection;
        QRectF visible;
        double width;
    };
    // The rows pin the limits on both sides. A 400-wide selection is raised to 600 and a 1000-wide
    // one is cut to 820. The 720 minimum starts at 91 characters, not at 90. On a 700-wide area
    // the screen limit wins over the selection: 700 - 40 = 660.
    const Row rows[] = {
        { "narrow selection: 600", QStringLiteral("short"), QRectF(0, 0, 400, 50), geometryVisibleArea, 600 },
        { "wide selection: at most 820", QStringLiteral("short"), QRectF(0, 0, 1000, 50), geometryVisibleArea,
            820 },
        { "no selection: 600", QStringLiteral("short"), std::nullopt, geometryVisibleArea, 600 },
        { "a line over 90 characters: at least 720", longLine, QRectF(0, 0, 400, 50), geometryVisibleArea,
            720 },
        { "90 characters are not long", QString(90, u'x'), QRectF(0, 0, 400, 50), geometryVisibleArea, 600 },
        { "a narrow screen: its width less 40", QStringLiteral("short"), QRectF(0, 0, 1000, 50),
            QRectF(0, 0, 700, 800), 660 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_DOUBLE_EQ(
            ResultPanelGeometry::panelSize(row.text, row.selection, row.visible).width, row.width);
    }
}

TEST(ResultPanelGeometryTest, TextHeightIsPartOfTheScreenHeight)
{
    // The middle row shows the proportion, 440 being 0.55 of 800. The same share of 400 and 1200
    // would be 220 and 660, so the other two rows pin the lower limit of 260 and the upper limit
    // of 560.
    const std::pair<double, double> rows[] = { { 400, 260 }, { 1200, 560 }, { 800, 440 } };
    for (const auto& [height, text] : rows) {
        SCOPED_TRACE(height);
        EXPECT_DOUBLE_EQ(
            ResultPanelGeometry::panelSize(QString(), std::nullopt, QRectF(0, 0, 1000, height)).textMaxHeight,
            text);
    }
}

TEST(ResultPanelGeometryTest, PlacementBelowAboveOrOverTheSelection)
{
    const QSizeF panel(600, 300);
    struct Row {
        const char* name;
        std::optional<QRectF> selection;
        QPointF topLeft;
    };
    // Below means 8 under the selection: 100 + 200 + 8 = 308, with x = 1100 - 600 = 500. At y 600
    // the panel would end past 900, so it goes above: 600 - 300 - 8 = 292. With no room on either
    // side, its bottom sits 12 above the selection's bottom: 900 - 12 - 300 = 588.
    const Row rows[] = {
        { "below, right edges aligned", QRectF(700, 100, 400, 200), QPointF(500, 308) },
        { "near the bottom: above", QRectF(700, 600, 400, 200), QPointF(500, 292) },
        { "filling the screen: over its lower part, 12 above the selection's bottom",
            QRectF(0, 30, 1440, 870), QPointF(832, 588) },
        { "tall selection ending higher: bottom 12 above the selection's bottom", QRectF(700, 40, 400, 800),
            QPointF(500, 528) },
        { "left edge: clamped 8 in", QRectF(10, 100, 200, 100), QPointF(8, 208) },
        { "no selection: 20 from the bottom-right corner", std::nullopt, QPointF(820, 580) },
        { "zero width counts as none", QRectF(100, 100, 0, 50), QPointF(820, 580) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ResultPanelGeometry::place(row.selection, panel, geometryOneScreen(), geometryVisibleArea),
            row.topLeft);
    }
}

TEST(ResultPanelGeometryTest, APanelWiderThanTheScreenKeepsItsRightMargin)
{
    const QPointF at = ResultPanelGeometry::place(
        QRectF(100, 100, 200, 100), QSizeF(1500, 200), geometryOneScreen(), geometryVisibleArea);
    // Both side margins cannot hold here, and the right one wins, which gives x = -68. Applying
    // the left clamp last would give 8 instead.
    EXPECT_DOUBLE_EQ(at.x(), 1440 - 1500 - 8);
}

TEST(ResultPanelGeometryTest, ThePanelGoesToTheScreenOfTheSelection)
{
    // The last argument to place still names the first screen's area, so the result shows that the
    // list decides. Above the selection is 900 - 300 - 8 = 592, and x is 2400 - 600 = 1800.
    const QList<ResultPanelGeometry::Screen> screens = { { geometryScreenFrame, geometryVisibleArea },
        { QRectF(1440, 0, 1920, 1080), QRectF(1440, 0, 1920, 1080) } };
    // The selection is on the second screen, near its bottom; the first screen would put it below.
    const QPointF at = ResultPanelGeometry::place(
        QRectF(2000, 900, 400, 100), QSizeF(600, 300), screens, geometryVisibleArea);
    EXPECT_EQ(at, QPointF(1800, 592));
}

TEST(ResultPanelGeometryTest, GrowingKeepsTheTopUntilTheBottomMargin)
{
    const QRectF visible(0, 0, 1000, 800);
    // The lowest allowed bottom is 800 - 8 = 792. Height 692 from top 100 reaches it exactly and
    // stays, while height 750 needs the top at 792 - 750 = 42.
    EXPECT_DOUBLE_EQ(ResultPanelGeometry::resizedTop(100, 400, visible), 100);
    EXPECT_DOUBLE_EQ(ResultPanelGeometry::resizedTop(100, 692, visible), 100);
    EXPECT_DOUBLE_EQ(ResultPanelGeometry::resizedTop(100, 750, visible), 42) << "then it moves up";
    EXPECT_DOUBLE_EQ(ResultPanelGeometry::resizedTop(100, 750, std::nullopt), 100) << "no screen, no clamp";
}
