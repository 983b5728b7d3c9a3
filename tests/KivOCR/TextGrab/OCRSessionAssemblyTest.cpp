/*
 * Checks how recognised lines become the text, the preview and the table of a result, without a
 * controller, an image or a file. Each test places lines at chosen positions, passes them to a
 * static function of OCRSession and compares what comes back. A grab is a list of regions, each a
 * list of lines with coordinates of its own. composeText joins the regions, repairs the text and
 * leaves the table out of the preview; tableForRegions finds and combines tables; displayTable
 * gives the rows to show even when no table was found.
 */
#include "KivOCR/TextGrab/OCRSession.h"

#include "tests/KivOCR/support/OCRTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A table of `rows` rows and `columns` columns laid out as recognised lines, 30 px per row.
QList<RecognizedLine> assemblyGridLines(int rows, int columns, double top = 0)
{
    // A cell's text names its place: r4c1 lies at x 210 and, with top at 0, y 120. Cells are 80
    // wide in columns 200 apart, which leaves clear gaps between them.
    QList<RecognizedLine> lines;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            lines.append(OCRTestSupport::line(
                QStringLiteral("r%1c%2").arg(r).arg(c), 10 + 200 * c, top + 30 * r, 80, 20));
    return lines;
}

} // namespace

TEST(OCRSessionAssemblyTest, RegionsJoinWithABlankLineOnlyWhenJoiningLines)
{
    // The empty region in the middle shows that separators go between texts and not between
    // regions.
    const OCRSession::Regions regions = {
        { OCRTestSupport::line(QStringLiteral("First region"), 0, 0, 200, 20) },
        {},
        { OCRTestSupport::line(QStringLiteral("Second region"), 0, 0, 200, 20) },
    };
    struct Row {
        const char* name;
        bool joinLines;
        QString text;
    };
    const Row rows[] = {
        { "join on: a blank line between regions", true, QStringLiteral("First region\n\nSecond region") },
        { "join off: one line break", false, QStringLiteral("First region\nSecond region") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto composed = OCRSession::composeText(
            regions, std::nullopt, { QStringLiteral("en-US") }, row.joinLines, false, false);
        EXPECT_EQ(composed.text, row.text) << "an empty region adds no separator";
        EXPECT_EQ(composed.preview.main, row.text);
        EXPECT_FALSE(composed.preview.tableSummary);
        // joinedText has to follow the same rule by itself, as it returns the bare text without a
        // preview.
        EXPECT_EQ(OCRSession::joinedText(regions, row.joinLines, false), row.text);
    }
}

TEST(OCRSessionAssemblyTest, VietnameseRepairRunsForVietnameseLettersOrLanguages)
{
    struct Row {
        const char* name;
        QString text;
        QStringList languages;
        bool fix;
        QString expected;
    };
    // The repair needs the switch on and one of two signs: a letter found in Vietnamese alone, or
    // a Vietnamese language in the list. The ë in "Tiëng" is no such letter, so there the language
    // decides.
    const Row rows[] = {
        { "a letter only Vietnamese writes triggers it with English only", QStringLiteral("hòạt"),
            { QStringLiteral("en-US") }, true, QStringLiteral("hoạt") },
        { "a Vietnamese language triggers it", QStringLiteral("Tiëng"), { QStringLiteral("vi-VT") }, true,
            QStringLiteral("Tiêng") },
        { "letters other languages write do not", QStringLiteral("Tiëng"), { QStringLiteral("en-US") }, true,
            QStringLiteral("Tiëng") },
        { "off means off", QStringLiteral("hòạt"), { QStringLiteral("vi-VT") }, false,
            QStringLiteral("hòạt") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto composed = OCRSession::composeText({ { OCRTestSupport::line(row.text, 0, 0, 200, 20) } },
            std::nullopt, row.languages, true, false, row.fix);
        EXPECT_EQ(composed.text, row.expected);
        // The preview must show the repaired text too, not the text as it was read.
        EXPECT_EQ(composed.preview.main, row.expected);
    }
}

TEST(OCRSessionAssemblyTest, PreviewLeavesTheTableOutAndSummarisesItsHeader)
{
    // One line above the table, two rows of three cells, a line at the table's edge, and one line
    // below. Only the first and the last belong in the preview.
    QList<RecognizedLine> lines = { OCRTestSupport::line(QStringLiteral("Invoice 42"), 10, 0, 200, 20) };
    lines.append(OCRTestSupport::line(QStringLiteral("Name"), 10, 100, 80, 20));
    lines.append(OCRTestSupport::line(QStringLiteral("Qty"), 210, 100, 80, 20));
    lines.append(OCRTestSupport::line(QStringLiteral("Price"), 410, 100, 80, 20));
    lines.append(OCRTestSupport::line(QStringLiteral("Tea"), 10, 130, 80, 20));
    lines.append(OCRTestSupport::line(QStringLiteral("2"), 210, 130, 80, 20));
    lines.append(OCRTestSupport::line(QStringLiteral("30"), 410, 130, 80, 20));
    // Its centre lies 1 px outside the table's right edge: within the 2 px it counts as inside.
    lines.append(OCRTestSupport::line(QStringLiteral("edge"), 480, 131, 22, 18));
    lines.append(OCRTestSupport::line(QStringLiteral("Thanks"), 10, 300, 200, 20));
    OCRTable table;
    // The second column is empty in both rows; the summary passes over its blank header and names
    // the other three.
    table.rows = { { QStringLiteral("Name"), QString(), QStringLiteral("Qty"), QStringLiteral("Price") },
        { QStringLiteral("Tea"), QString(), QStringLiteral("2"), QStringLiteral("30") } };
    // Covers x 10 to 490 and y 100 to 150, in the same coordinates as the lines. Whether a line
    // counts as part of the table is decided by this area and not by its text.
    table.rect = QRectF(10, 100, 480, 50);
    const auto composed
        = OCRSession::composeText({ lines }, table, { QStringLiteral("en-US") }, false, false, false);
    EXPECT_TRUE(composed.text.contains(QStringLiteral("Tea"))) << "the full text keeps the table";
    EXPECT_EQ(composed.preview.main, QStringLiteral("Invoice 42\nThanks"));
    EXPECT_EQ(composed.preview.tableSummary, QStringLiteral("Name · Qty · Price …"));

    // With a null rectangle no line can be placed inside the table, so none is left out.
    table.rect = QRectF();
    EXPECT_EQ(OCRSession::composeText({ lines }, table, {}, false, false, false).preview.main, composed.text)
        << "a table without an area of its own keeps the whole text in the preview";
}

TEST(OCRSessionAssemblyTest, SeveralRegionsMergeSideBySideOrStack)
{
    struct Row {
        const char* name;
        QList<int> rowCounts;
        int mergedRows;
        int width;
    };
    // Tables of similar height go side by side: the rows are those of the tallest, 6, and the
    // widths add up, 2 + 2 + 2 = 6. Tables of very different height are stacked: 3 + 8 = 11 rows,
    // still 2 wide.
    const Row rows[] = {
        { "5, 5 and 6 rows merge side by side", { 5, 5, 6 }, 6, 6 },
        { "3 and 8 rows stack", { 3, 8 }, 11, 2 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OCRSession::Regions regions;
        for (int count : row.rowCounts)
            regions.append(assemblyGridLines(count, 2));
        const std::optional<OCRTable> table = OCRSession::tableForRegions(regions);
        ASSERT_TRUE(table);
        EXPECT_EQ(table->rows.size(), row.mergedRows);
        EXPECT_EQ(table->columnCount(), row.width);
        // The regions have separate coordinates, so the combined table carries no area, and no
        // column spans either.
        EXPECT_TRUE(table->rect.isNull());
        EXPECT_TRUE(table->columnSpans.isEmpty());
    }
    // Side by side: the shorter tables' missing rows are empty cells of their width.
    const auto merged = OCRSession::tableForRegions({ assemblyGridLines(5, 2), assemblyGridLines(6, 2) });
    ASSERT_TRUE(merged);
    // The first table ends at row index 4. At index 5 its two columns are filled with empty cells,
    // so that the second table's cells stay in columns 2 and 3.
    EXPECT_EQ(merged->rows[5],
        (QStringList { QString(), QString(), QStringLiteral("r5c0"), QStringLiteral("r5c1") }));
}

TEST(OCRSessionAssemblyTest, ASingleColumnIsNoTable)
{
    // Four evenly spaced lines at the same x: regular, but with nothing beside one another.
    QList<RecognizedLine> column;
    for (int r = 0; r < 4; ++r)
        column.append(OCRTestSupport::line(QStringLiteral("item %1").arg(r), 10, 30 * r, 100, 20));
    EXPECT_FALSE(OCRSession::tableForRegions({ column }));
    EXPECT_FALSE(OCRSession::tableForRegions({}));
}

TEST(OCRSessionAssemblyTest, DisplayTableFallsBackToOneRowPerLine)
{
    OCRTable detected;
    detected.rows = { { QStringLiteral("a"), QStringLiteral("b") } };
    // A detected table is taken as it is, even with no regions to go with it.
    EXPECT_EQ(OCRSession::displayTable(detected, {}).rows, detected.rows);

    const OCRSession::Regions regions
        = { { OCRTestSupport::line(QStringLiteral("Hello there"), 0, 0, 200, 20),
            OCRTestSupport::line(QStringLiteral("General"), 0, 40, 200, 20) } };
    // Without a table each line becomes a row of one cell, so there is something to show for any
    // text.
    const OCRTable shown = OCRSession::displayTable(std::nullopt, regions);
    EXPECT_EQ(shown.rows,
        (QList<QStringList> { { QStringLiteral("Hello there") }, { QStringLiteral("General") } }));
    EXPECT_TRUE(shown.rect.isNull());
    // Neither a table nor lines gives a table without rows, not one empty row.
    EXPECT_TRUE(OCRSession::displayTable(std::nullopt, {}).rows.isEmpty());
}
