/*
 * Checks how recognised pieces of text with pixel boxes become a table. Pieces are grouped into
 * visual rows by TextLayout::lines, and buildTable derives columns from those rows and assigns
 * each piece to one. detectTable and forceTable start from the ungrouped pieces; the first may
 * find no table, while the second always returns one. repairColumns works later, on cell texts
 * alone, and corrects typical recognition slips by looking at a whole column.
 */
#include "KivOCR/TextLayout/TextLayout.h"

#include "tests/KivOCR/support/OCRTestSupport.h"

#include <gtest/gtest.h>

namespace {

using OCRTestSupport::line;

// Rows of pieces at fixed column positions: counts[i] pieces in row i, each 60 px wide at x = 100·k.
QList<RecognizedLine> grid(const QList<int>& counts)
{
    QList<RecognizedLine> lines;
    for (int r = 0; r < counts.size(); ++r) {
        // Pieces in a row lie 40 px apart and rows 10 px apart, so nothing overlaps and the
        // grouping is never in doubt. The text names row and column: "r4c0" is the first piece of
        // the fifth row.
        for (int k = 0; k < counts.at(r); ++k)
            lines << line(QStringLiteral("r%1c%2").arg(r).arg(k), 100 * k, 30 * r, 60, 20);
    }
    return lines;
}

TEST(TableBuilderDetect, TakesTheLongestRunOfMultiPieceRows)
{
    struct Row {
        const char* name;
        QList<int> counts;
        std::optional<int> firstRow; // index of the input row that becomes the header
        int rowCount;
    };
    // Rows with at least two pieces form a run, and a row with one piece ends it. In 1, 2, 2, 1,
    // 3, 3, 3 the run of threes starts at index 4 and has three rows. A later run must be longer
    // to win, so equal runs keep the first. A run of one row is not enough.
    const Row cases[] = {
        { "no row with two pieces", { 1, 1, 1 }, std::nullopt, 0 },
        { "single row of three is no table", { 3 }, std::nullopt, 0 },
        { "longest run wins", { 1, 2, 2, 1, 3, 3, 3 }, 4, 3 },
        { "first of equal runs wins", { 1, 2, 2, 1, 2, 2 }, 1, 2 },
        { "run reaching the last row", { 1, 2, 2, 2 }, 1, 3 },
    };
    for (const Row& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<OCRTable> table = TextLayout::detectTable(grid(c.counts));
        // ASSERT ends the test on a mismatch, so further down a table and an expected first row
        // are known to exist together.
        ASSERT_EQ(table.has_value(), c.firstRow.has_value());
        if (!table)
            continue;
        EXPECT_EQ(table->rows.size(), c.rowCount);
        EXPECT_EQ(table->rows.first().first(), QStringLiteral("r%1c0").arg(*c.firstRow));
        // Rows must all have the full column count, including any cells left empty.
        for (const QStringList& row : table->rows)
            EXPECT_EQ(row.size(), table->columnCount());
    }
}

TEST(TableBuilderBuild, PlacesPiecesIntoColumnsAndRecordsSpans)
{
    // Header pieces overlap at 50…60, so the two columns meet at 55.
    const QList<RecognizedLine> lines {
        line("Item", 0, 0, 60, 20),
        line("Price", 50, 0, 60, 20),
        line("Tea", 0, 30, 40, 20),
        line("12", 70, 30, 30, 20),
        line("Coffee", 0, 60, 30, 20),
        line("beans", 5, 60, 20, 20), // same row? no: overlaps Coffee sideways
        line("far away", 400, 90, 40, 20),
    };
    const TextLayout::Rows rows = TextLayout::lines(lines);
    const std::optional<OCRTable> table = TextLayout::buildTable(rows, false);
    ASSERT_TRUE(table);
    // ASSERT, because the at() calls below need both spans to exist.
    ASSERT_EQ(table->columnSpans.size(), 2);
    // The header boxes end at 60 and begin at 50, and the border is the middle of that overlap:
    // (60 + 50) / 2 = 55. The spans meet there without a gap, so a piece's position cannot belong
    // to two columns.
    EXPECT_EQ(table->columnSpans.at(0), (OCRTable::Span { 0, 55 }));
    EXPECT_EQ(table->columnSpans.at(1), (OCRTable::Span { 55, 110 }));
    EXPECT_EQ(table->rows.at(0), (QStringList { "Item", "Price" }));
    EXPECT_EQ(table->rows.at(1), (QStringList { "Tea", "12" }));
    // A piece touching no column goes to the nearest column centre.
    EXPECT_EQ(table->rows.last(), (QStringList { "", "far away" }));
    // There is one row span for each visual row, in the same order, and it covers the height of
    // the row's pieces.
    EXPECT_EQ(table->rowSpans.size(), rows.size());
    EXPECT_EQ(table->rowSpans.first(), (OCRTable::Span { 0, 20 }));
    // The rectangle encloses the pieces, not the columns: "far away" ends at 400 + 40 = 440, well
    // past the last column's edge at 110.
    EXPECT_EQ(table->rect, QRectF(0, 0, 440, 110));
}

TEST(TableBuilderBuild, SpreadsAStraddlingHeaderOnlyIntoEmptyDistinctColumns)
{
    // Builds one header piece that covers both columns and carries its words as separate boxes.
    // Only the position of the second word varies: at 120 it lies over the second column, at 0
    // over the first.
    const auto header = [](double secondWordX) {
        return line("Unit Price", 0, 0, 200, 20,
            { line("Unit", 0, 0, 80, 20), line("Price", secondWordX, 0, 80, 20) });
    };
    // These two-piece rows provide the columns, at 0 to 60 and 120 to 180.
    const QList<RecognizedLine> body { line("a", 0, 30, 60, 20), line("b", 120, 30, 60, 20),
        line("c", 0, 60, 60, 20), line("d", 120, 60, 60, 20) };
    // The word boxes decide the split: "Unit" starts at 0 and "Price" at 120, so each has a column
    // of its own.
    std::optional<OCRTable> spread
        = TextLayout::buildTable(TextLayout::lines(QList { header(120) } + body), true);
    ASSERT_TRUE(spread);
    EXPECT_EQ(spread->rows.first(), (QStringList { "Unit", "Price" }));
    // Both words land in the first column: the piece is placed whole.
    std::optional<OCRTable> whole
        = TextLayout::buildTable(TextLayout::lines(QList { header(0) } + body), false);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->rows.first(), (QStringList { "Unit Price", "" }));
}

TEST(TableBuilderBuild, StrictModeNeedsSevenInTenPiecesFitted)
{
    // Two widest rows define columns at 0…60 and 100…160; other pieces miss both when placed at 70.
    const auto table = [](int misses) {
        QList<RecognizedLine> lines { line("a", 0, 0, 60, 20), line("b", 100, 0, 60, 20),
            line("c", 0, 30, 60, 20), line("d", 100, 30, 60, 20) };
        // The four pieces above always fit, so the share is (10 - misses) / 10. A miss spans 65 to
        // 95 and lies between the columns. Each added piece has its own row, 30 px further down,
        // so it cannot create new columns.
        for (int i = 0; i < 6; ++i) {
            const bool miss = i < misses;
            lines << line(QStringLiteral("p%1").arg(i), miss ? 65 : 0, 60 + 30 * i, miss ? 30 : 60, 20);
        }
        return TextLayout::buildTable(TextLayout::lines(lines), true);
    };
    // Seven in ten is itself accepted; the limit is not exclusive.
    EXPECT_TRUE(table(3)); // 7 of 10
    EXPECT_FALSE(table(4)); // 6 of 10
}

TEST(TableBuilderForce, FallsBackToOneCellPerPieceWithRawTexts)
{
    // Neither row has two pieces, so no columns can be found. The fallback keeps the spaces in "
    // one " and leaves both span lists empty, so callers cannot count on spans matching the rows.
    const OCRTable table
        = TextLayout::forceTable({ line(" one ", 0, 0, 60, 20), line("two", 0, 30, 60, 20) });
    EXPECT_EQ(table.rows, (QList<QStringList> { { " one " }, { "two" } }));
    EXPECT_TRUE(table.columnSpans.isEmpty());
    EXPECT_TRUE(table.rowSpans.isEmpty());
    EXPECT_EQ(table.rect, QRectF(0, 0, 60, 50));
    // Empty input still gives a table, with a null rectangle.
    EXPECT_TRUE(TextLayout::forceTable({}).rect.isNull());
    // The same single row of three that detectTable refuses is accepted here as a table of one
    // row.
    const OCRTable single = TextLayout::forceTable(grid({ 3 }));
    EXPECT_EQ(single.rows, (QList<QStringList> { { "r0c0", "r0c1", "r0c2" } }));
}

TEST(TableBuilderRepair, ClosesSpacedThousandsAndRestoresSlashes)
{
    struct Row {
        const char* name;
        QList<QStringList> rows;
        QList<QStringList> repaired;
    };
    // The first row is not counted when a column is judged. In the half numeric case 3 of all 5
    // cells are numbers, but only 2 of the 4 below the first row, which is not more than half. The
    // mostly numeric case has 3 of 4. Slashes need at least two cells that already start with one,
    // and a cell of two characters is left as it is because too little text remains to judge by.
    const Row cases[] = {
        { "header and one row untouched", { { "Price" }, { "1, 200" } }, { { "Price" }, { "1, 200" } } },
        { "mostly numeric column", { { "Price" }, { "1, 200" }, { "350" }, { "12, 500.50" }, { "N/A" } },
            { { "Price" }, { "1,200" }, { "350" }, { "12,500.50" }, { "N/A" } } },
        { "half numeric column left alone", { { "1, 200" }, { "1, 200" }, { "x" }, { "2, 300" }, { "y" } },
            { { "1, 200" }, { "1, 200" }, { "x" }, { "2, 300" }, { "y" } } },
        { "four-digit group is no thousands group", { { "h" }, { "1, 2345" }, { "5" } },
            { { "h" }, { "1, 2345" }, { "5" } } },
        { "path column", { { "Path" }, { "/usr/bin" }, { "/usr/lib" }, { "lusr/share" }, { "Iopt/x" } },
            { { "Path" }, { "/usr/bin" }, { "/usr/lib" }, { "/usr/share" }, { "Iopt/x" } } },
        { "command column", { { "Cmd" }, { "/start" }, { "/help" }, { "|help" } },
            { { "Cmd" }, { "/start" }, { "/help" }, { "/help" } } },
        { "one slash cell is not enough", { { "Cmd" }, { "/start" }, { "lstart" } },
            { { "Cmd" }, { "/start" }, { "lstart" } } },
        { "two-character cell never changes", { { "C" }, { "/x" }, { "/x/y" }, { "lx" } },
            { { "C" }, { "/x" }, { "/x/y" }, { "lx" } } },
        { "short rows are skipped", { { "a", "b" }, { "1, 000" }, { "2, 000", "x" }, { "3" } },
            { { "a", "b" }, { "1,000" }, { "2,000", "x" }, { "3" } } },
    };
    for (const Row& c : cases) {
        SCOPED_TRACE(c.name);
        // repairColumns changes its argument in place, so it gets a copy of the constant row.
        QList<QStringList> rows = c.rows;
        TextLayout::repairColumns(rows);
        EXPECT_EQ(rows, c.repaired);
    }
}

} // namespace
