// Where ink lies and which of it a reading left without words, on pages of ink blocks drawn here:
// blocks 80 × 16 px stand in for words, in three rows 40 px apart and three columns 200 px apart.
#include "KivOCR/InkRows.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

QRect cell(int row, int column)
{
    return QRect(20 + 200 * column, 20 + 40 * row, 80, 16);
}

QImage page(const QList<QRect>& ink)
{
    QImage image(700, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (const QRect& block : ink)
        painter.fillRect(block, QColor(0x1D, 0x23, 0x33));
    painter.end();
    return image.convertToFormat(QImage::Format_Grayscale8);
}

QList<QRect> grid()
{
    QList<QRect> cells;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            cells.append(cell(row, column));
    return cells;
}

QList<QRectF> readExcept(const std::function<bool(int row, int column)>& skipped)
{
    QList<QRectF> read;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (!skipped(row, column))
                read.append(QRectF(cell(row, column)));
    return read;
}

TEST(InkRows, RunsAndStripsFollowTheInk)
{
    const QImage image = page(grid());
    const QList<InkRows::Run> runs = InkRows::runs(image);
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs.at(1), (InkRows::Run { 60, 76 }));
    EXPECT_EQ(InkRows::medianHeight(runs), 16);
    // Two strips cut between the runs and cover the page without a gap.
    const QList<InkRows::Run> strips = InkRows::strips(runs, image.height(), 2);
    ASSERT_EQ(strips.size(), 2);
    EXPECT_EQ(strips.first().top, 0);
    EXPECT_EQ(strips.first().bottom, strips.last().top);
    EXPECT_EQ(strips.last().bottom, image.height());
}

// The engine is given a strip's lines with a margin, not the blank rows beyond: the last strip of
// a screen reaches its bottom, and a third of a 4K screen's height left blank below the text, enlarged
// and analysed as a page, took 150 MB. Between lines of ordinary text a strip keeps what it had.
TEST(InkRows, AStripIsReadFromItsFirstLineToItsLast)
{
    using InkRows::Run;
    // Lines 16 rows high, 24 apart, from row 30 to row 262, then blank down to row 2160.
    QList<Run> lines;
    for (int top = 30; top < 250; top += 24)
        lines.append({ top, top + 16 });
    struct Row {
        const char* name;
        Run strip;
        Run read;
    };
    const Row rows[] = {
        { "the last strip stops two lines below its last", { 142, 2160 }, { 142, 294 } },
        { "the first strip keeps the rows above its first line", { 0, 142 }, { 0, 142 } },
        { "a strip cut between lines keeps its rows", { 94, 142 }, { 94, 142 } },
        { "a strip without lines stays as it is", { 300, 2160 }, { 300, 2160 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(InkRows::inkedPart(row.strip, lines), row.read);
    }
    // Far down a page, the blank rows above the first line go as those below the last.
    QList<Run> low;
    for (const Run& line : lines)
        low.append({ line.top + 1000, line.bottom + 1000 });
    EXPECT_EQ(InkRows::inkedPart({ 0, 2160 }, low), (Run { 998, 1294 }));
    // Small lines keep a margin of 8 rows at least.
    EXPECT_EQ(InkRows::inkedPart({ 0, 500 }, { { 100, 103 }, { 106, 109 } }), (Run { 92, 117 }));
}

// The dots under ệ and ạ and the marks over capitals stand apart from their letters by a blank row
// or two: they belong to their line, so that no strip is ever cut between them.
// The columns a strip's ink spans, by each row's own ground: ink outside the strip's rows does not
// count, and a row on a dark ground is read against that ground.
TEST(InkRows, TheInkedColumnsOfAStrip)
{
    QImage image = page({ cell(0, 0), cell(1, 1), cell(2, 0), cell(2, 2) });
    const int darkRow = cell(1, 0).top() + 4;
    for (int x = 0; x < image.width(); ++x)
        image.scanLine(darkRow)[x] = x >= 300 && x < 320 ? 0xF0 : 0x20;
    const struct {
        InkRows::Run strip;
        std::pair<int, int> columns;
    } cases[] = {
        { { 0, 40 }, { 20, 100 } }, // the first row: one word at the left
        { { 56, 80 }, { 220, 320 } }, // the middle word, and a dark row's light mark beside it
        { { 0, 80 }, { 20, 320 } }, // two rows
        { { 0, 200 }, { 20, 500 } }, // the whole page
        { { 36, 60 }, { 0, 0 } }, // blank rows between lines
        { { 120, 200 }, { 0, 0 } }, // and below the last
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.strip.top << "-" << row.strip.bottom);
        EXPECT_EQ(InkRows::inkedColumns(image, row.strip), row.columns);
    }
}

TEST(InkRows, MarksJoinTheirLine)
{
    using InkRows::Run;
    struct Row {
        const char* name;
        QList<Run> rows;
        QList<Run> lines;
    };
    const Row rows[] = {
        { "dots below a line", { { 20, 38 }, { 40, 43 }, { 60, 78 } }, { { 20, 43 }, { 60, 78 } } },
        { "marks above a line", { { 20, 38 }, { 52, 55 }, { 57, 75 } }, { { 20, 38 }, { 52, 75 } } },
        { "a mark between two lines joins the nearer", { { 20, 38 }, { 41, 44 }, { 46, 64 } },
            { { 20, 38 }, { 41, 64 } } },
        { "marks above and dots below", { { 10, 13 }, { 15, 33 }, { 35, 37 } }, { { 10, 37 } } },
        // Far from any line, a thin run is a rule of its own.
        { "a rule apart", { { 20, 38 }, { 60, 62 }, { 90, 108 } }, { { 20, 38 }, { 60, 62 }, { 90, 108 } } },
        { "lines of one size stay apart", { { 20, 38 }, { 41, 59 } }, { { 20, 38 }, { 41, 59 } } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(InkRows::withMarks(row.rows), row.lines);
    }
}

// A window's border and a scroll bar hold ink in every row: they must not join the lines of text
// beside them into one run.
TEST(InkRows, BordersDoNotJoinTheLines)
{
    QList<QRect> ink = grid();
    ink.append(QRect(2, 0, 1, 200)); // a frame line
    ink.append(QRect(680, 0, 14, 200)); // a scroll bar
    const QList<InkRows::Run> runs = InkRows::runs(page(ink));
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs.at(1), (InkRows::Run { 60, 76 }));
}

// A strip too large for the engine is cut again inside its runs, at blank rows only: between two
// lines, never between a letter and its dot, and never through ink when no blank row is found.
TEST(InkRows, TallStripsAreCutBetweenTheirLines)
{
    using InkRows::Run;
    // Lines 20 rows high, 30 apart, from row 10 to row 300.
    QList<Run> lines;
    for (int top = 10; top < 300; top += 30)
        lines.append({ top, top + 20 });
    QList<Run> dotted = lines;
    dotted.insert(3, { 91, 93 }); // the dots under the line at rows 70-90
    struct Row {
        const char* name;
        QList<Run> rows;
        Run strip;
        int most;
        QList<Run> pieces;
    };
    const Row rows[] = {
        { "a block of lines is cut between lines near the limit", lines, { 0, 310 }, 100,
            { { 0, 95 }, { 95, 185 }, { 185, 275 }, { 275, 310 } } },
        { "the widest gap wins over the one above a line's dots", dotted, { 0, 310 }, 100,
            { { 0, 65 }, { 65, 155 }, { 155, 245 }, { 245, 310 } } },
        { "a strip within the limit stays whole", lines, { 0, 310 }, 400, { { 0, 310 } } },
        { "ink without a blank row is not cut", { { 0, 300 } }, { 0, 300 }, 100, { { 0, 300 } } },
        { "a piece grows to the first blank row", { { 0, 150 }, { 160, 200 } }, { 0, 200 }, 100,
            { { 0, 155 }, { 155, 200 } } },
        { "rows outside the strip are no place to cut", lines, { 100, 200 }, 50,
            { { 100, 125 }, { 125, 155 }, { 155, 200 } } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(InkRows::cutTall(row.strip, row.rows, row.most), row.pieces);
    }
}

// An application's screen: a side bar's items 36 rows apart beside a page's lines 30 rows apart
// (the rows holding ink of a 1920 × 1080 one, as drawn by the recognition tests). Their lines
// overlap in turn, and with their marks they become one run from row 257 down; its blank rows
// still part it into pieces of a few lines, and no ink is cut.
TEST(InkRows, ASideBarScreenIsCutAtItsBlankRows)
{
    using InkRows::Run;
    const QList<Run> rows { { 47, 63 }, { 78, 96 }, { 108, 132 }, { 137, 153 }, { 156, 183 }, { 192, 213 },
        { 227, 243 }, { 257, 279 }, { 288, 333 }, { 337, 363 }, { 372, 393 }, { 408, 423 }, { 438, 459 },
        { 468, 483 }, { 497, 513 }, { 528, 543 }, { 558, 573 }, { 587, 603 }, { 618, 633 }, { 647, 663 },
        { 677, 693 }, { 708, 723 }, { 737, 753 }, { 767, 783 }, { 798, 813 }, { 828, 843 }, { 857, 873 },
        { 887, 903 }, { 918, 933 }, { 947, 963 }, { 977, 993 }, { 1008, 1023 } };
    ASSERT_EQ(InkRows::withMarks(rows).last(), (Run { 257, 1023 })); // the run no strip divides
    const Run whole { 243, 1080 };
    const QList<Run> pieces = InkRows::cutTall(whole, rows, 200);
    ASSERT_GE(pieces.size(), 5);
    EXPECT_EQ(pieces.first().top, whole.top);
    EXPECT_EQ(pieces.last().bottom, whole.bottom);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE(pieces.at(i).bottom - pieces.at(i).top, 200);
        EXPECT_GT(pieces.at(i).bottom - pieces.at(i).top, 100); // near the limit, not a line each
        if (i > 0) {
            EXPECT_EQ(pieces.at(i).top, pieces.at(i - 1).bottom);
        }
        for (const Run& row : rows) {
            EXPECT_FALSE(row.top < pieces.at(i).top && row.bottom > pieces.at(i).top)
                << "cut through the ink of rows " << row.top << "-" << row.bottom;
        }
    }
}

TEST(InkRows, UnreadInkIsFoundWhereTextWasLeftOut)
{
    struct Row {
        const char* name;
        QList<QRect> ink;
        QList<QRectF> read;
        // The ink each region found must hold; none: nothing is to be read again.
        QList<QList<QRect>> regions;
    };
    const QRect rule(20, 150, 600, 2);
    const QRect picture(20, 20, 60, 150);
    const Row rows[] = {
        { "nothing read: the whole table", grid(), {}, { grid() } },
        { "everything read", grid(), readExcept([](int, int) { return false; }), {} },
        { "a row skipped", grid(), readExcept([](int row, int) { return row == 1; }),
            { { cell(1, 0), cell(1, 1), cell(1, 2) } } },
        { "a column left out", grid(), readExcept([](int, int column) { return column == 2; }),
            { { cell(0, 2), cell(1, 2), cell(2, 2) } } },
        { "a cell of the first row and one of the last, apart", grid(), readExcept([](int row, int column) {
             return (row == 0 && column == 0) || (row == 2 && column == 1);
         }),
            { { cell(0, 0) }, { cell(2, 1) } } },
        // A thin rule and a picture as tall as four lines are no text; neither is a lone icon.
        { "rules, pictures and icons", QList<QRect> { cell(0, 1), cell(1, 1), rule, QRect(600, 20, 16, 16) },
            { QRectF(cell(0, 1)), QRectF(cell(1, 1)) }, {} },
        { "a picture beside the text", QList<QRect> { cell(0, 1), cell(1, 1), cell(2, 1), picture },
            { QRectF(cell(0, 1)), QRectF(cell(1, 1)), QRectF(cell(2, 1)) }, {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage image = page(row.ink);
        const QList<QRect> found = InkRows::unread(image, InkRows::runs(image), row.read);
        ASSERT_EQ(found.size(), row.regions.size());
        for (qsizetype i = 0; i < found.size(); ++i) {
            for (const QRect& ink : row.regions.at(i))
                EXPECT_TRUE(found.at(i).contains(ink)) << "region " << i;
            // A region never reaches into what was read: that would be read twice.
            for (const QRectF& done : row.read)
                EXPECT_FALSE(QRectF(found.at(i)).intersects(done)) << "region " << i;
        }
    }
}

} // namespace
