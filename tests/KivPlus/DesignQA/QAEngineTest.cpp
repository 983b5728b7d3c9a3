// The design comparison: working buffers by our own grey rule, the coarse-to-fine alignment, and the
// regions, offsets and difference image of a comparison, on images drawn here.
#include "KivPlus/DesignQA/QAEngine.h"

#include "KivKit/Language/Lang.h"
#include "tests/KivPlus/support/PlusFixtures.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <array>
#include <random>

namespace QAEngineTestLocal {

using PlusFixtures::solid;

// Textured content (rectangles of many greys) drawn with its origin at `at`, over white: the
// alignment needs something to lock onto.
QImage pattern(int width, int height, QPoint at, int seed = 7)
{
    // The white background matters twice: it is the paper behind the rectangles and what a shifted
    // drawing uncovers at its edges.
    QImage image = solid(width, height, Qt::white);
    QPainter painter(&image);
    // A fixed seed makes the drawing repeatable. Two calls with the same size and seed draw the
    // same rectangles, so their images differ only by `at`. The size must match too, because it
    // feeds both the count and the modulus of each position.
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    // The count grows with the area above a floor of 40, so small images still get texture: 180 ×
    // 160 gives 14 + 40 = 54 rectangles, 1000 × 700 gives 350 + 40 = 390.
    const int count = width * height / 2000 + 40;
    for (int i = 0; i < count; ++i) {
        // The five draws sit in separate statements, which fixes their order. Written as arguments
        // of one call, they could be evaluated in a different order by another compiler and give
        // another picture.
        const int x = static_cast<int>(random() % static_cast<unsigned>(width));
        const int y = static_cast<int>(random() % static_cast<unsigned>(height));
        const int w = 8 + static_cast<int>(random() % 120u);
        const int h = 8 + static_cast<int>(random() % 90u);
        const int grey = static_cast<int>(random() % 230u);
        // The offset is added after the random draws, so it moves a rectangle without changing the
        // sequence. `grey` is at most 229, which keeps the blue channel between 26 and 255.
        painter.fillRect(QRect(x + at.x(), y + at.y(), w, h), QColor(grey, grey / 2, 255 - grey));
    }
    return image;
}

QImage withBlock(int width, int height, QRect block, QColor color = Qt::black)
{
    QImage image = solid(width, height, Qt::white);
    // The painter is a temporary that ends with this statement, so nothing is still painting on
    // the image when it is returned.
    QPainter(&image).fillRect(block, color);
    return image;
}

// For comparisons that must run to their end: the engine asks this callback whether its result is
// still wanted.
const QAEngine::Stale never = [] { return false; };

// Compares with the design laid at (0, 0) and no prepared buffers. No alignment runs first, so a
// moved block shows up as regions instead of being cancelled by an offset.
QAEngine::Result compared(const QImage& shot, const QImage& design, double threshold = 0.08, double scale = 1)
{
    std::optional<QAEngine::Result> result
        = QAEngine::compare(shot, design, nullptr, 0, 0, never, threshold, scale);
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one. If the comparison gave nothing, the failure is recorded and the caller goes on
    // with an empty result instead of dereferencing an empty optional.
    EXPECT_TRUE(result.has_value());
    return result.value_or(QAEngine::Result {});
}

// Captions follow the language current at the time of the call, so a test sets the language before
// it calls this.
std::vector<QString> captions(const QAEngine::Result& result)
{
    std::vector<QString> texts;
    for (const QAEngine::Region& region : result.regions)
        texts.push_back(region.caption());
    return texts;
}

} // namespace QAEngineTestLocal

using namespace QAEngineTestLocal;

TEST(QAEngineTest, LevelWidthsCoarsestFirst)
{
    struct Row {
        int width;
        std::vector<int> levels;
    };
    // Widths are halved while they are above 200, then listed from the smallest. 804 gives 402,
    // 201 and 100, since 201 is still above the limit and its half is cut down; 200 stays alone.
    // The finest level is capped at 1200, so 2880 has the same levels as 1200, and it is at least
    // 40, which is what 30 gets.
    const Row rows[] = {
        { 1000, { 125, 250, 500, 1000 } },
        { 804, { 100, 201, 402, 804 } },
        { 1200, { 150, 300, 600, 1200 } },
        { 2880, { 150, 300, 600, 1200 } },
        { 300, { 150, 300 } },
        { 201, { 100, 201 } },
        { 200, { 200 } },
        { 100, { 100 } },
        { 30, { 40 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        EXPECT_EQ(QAEngine::levelWidths(row.width), row.levels);
    }
}

TEST(QAEngineTest, ScaledHeightKeepsAspectRoundedHalfAway)
{
    struct Row {
        const char* name;
        QSize design;
        int width;
        int height;
    };
    // The height is design height × width / design width. In the last row that is 1 × 10 / 1000 =
    // 0.01, which would round to 0, so the minimum of one row takes over.
    const Row rows[] = {
        { "half width doubles", { 1440, 900 }, 2880, 1800 },
        { "a half rounds away from zero", { 4, 3 }, 2, 2 }, // 1.5
        { "below a half rounds down", { 3, 1 }, 4, 1 }, // 1.33
        { "never below one row", { 1000, 1 }, 10, 1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(
            QAEngine::scaledHeight(solid(row.design.width(), row.design.height(), Qt::white), row.width),
            row.height);
    }
}

TEST(QAEngineTest, GreyIsOverWhiteWithIntegerLumaAndAreaAverage)
{
    QImage clear(2, 2, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    QImage halfBlack(1, 1, QImage::Format_ARGB32_Premultiplied);
    // This fill writes the raw pixel value, which a premultiplied format expects to be
    // premultiplied already. Black has zero colour channels, so its value is the same either way.
    halfBlack.fill(qRgba(0, 0, 0, 128));
    QImage split = solid(2, 1, Qt::white);
    split.setPixelColor(0, 0, Qt::black);
    struct Row {
        const char* name;
        QImage image;
        // `w` and `h` are the size of the buffer, while `rows` is how many of its rows the image
        // is scaled into. `px` holds the expected greys row by row from the top.
        int w, h, rows;
        std::vector<std::uint8_t> px;
    };
    // Half-covered black leaves 255 - 128 = 127 of the white. Black and white averaged is 127.5,
    // rounded up to 128. Shrinking two pixels into three makes each output pixel cover two thirds
    // of a source pixel, so the middle one takes equal parts of both and is 128 too. Rows below
    // the drawn ones are filled with white, 255.
    const Row rows[] = {
        { "white", solid(3, 1, Qt::white), 3, 1, 1, { 255, 255, 255 } },
        { "transparent reads as white", clear, 2, 2, 2, { 255, 255, 255, 255 } },
        { "half-covered black over white", halfBlack, 1, 1, 1, { 127 } },
        { "pure red by the integer weights", solid(1, 1, QColor(255, 0, 0)), 1, 1, 1, { 77 } },
        { "pure green", solid(1, 1, QColor(0, 255, 0)), 1, 1, 1, { 149 } },
        { "black and white averaged, half up", split, 1, 1, 1, { 128 } },
        { "drawn into the top row only", solid(2, 2, Qt::black), 2, 3, 1, { 0, 0, 255, 255, 255, 255 } },
        { "enlarged keeps its pixels", split, 4, 1, 1, { 0, 0, 255, 255 } },
        { "a third of a pixel", split, 3, 1, 1, { 0, 128, 255 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QAEngine::Grey grey = QAEngine::render(row.image, row.w, row.h, row.rows);
        EXPECT_EQ(grey.w, row.w);
        EXPECT_EQ(grey.h, row.h);
        // `validH` counts the rows that hold image content, so the white filler below them can be
        // told from real pixels.
        EXPECT_EQ(grey.validH, row.rows);
        EXPECT_EQ(grey.px, row.px);
    }
}

TEST(QAEngineTest, AlignFindsTheShiftOfAPattern)
{
    struct Row {
        const char* name;
        QSize size;
        QPoint shift; // where the design's top-left corner lies in the shot
    };
    // A 2880 px shot is worked on at 1200 px, so one working pixel is 2.4 shot pixels. Its shift
    // is chosen to be whole there, 24 / 2.4 = 10 and -12 / 2.4 = -5, which is why an exact answer
    // can be expected. The 180 px shot is below the halving limit and has a single level.
    const Row rows[] = {
        { "no shift", { 1000, 700 }, { 0, 0 } },
        { "right and up", { 1000, 700 }, { 7, -5 } },
        { "left and down, near the coarse limit", { 1000, 700 }, { -100, 90 } },
        { "a 4K-wide shot, in working steps", { 2880, 1800 }, { 24, -12 } },
        { "a narrow shot on one level", { 180, 160 }, { 3, 4 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage design = pattern(row.size.width(), row.size.height(), {});
        const QImage shot = pattern(row.size.width(), row.size.height(), row.shift);
        EXPECT_EQ(QAEngine::align(shot, design, never), std::make_pair(row.shift.x(), row.shift.y()));
        // The prepared buffers are a shortcut and must not change the answer, so the same shift is
        // expected with them and without them.
        const QAEngine::Prepared prepared = QAEngine::prepare(shot, design);
        EXPECT_EQ(
            QAEngine::align(shot, design, never, &prepared), std::make_pair(row.shift.x(), row.shift.y()))
            << "with the working pair";
    }
}

TEST(QAEngineTest, AlignKeepsNoOffsetWhenNothingOverlapsEnough)
{
    // A design one row high covers under a third of every candidate's shot area.
    const QImage shot = pattern(400, 300, {});
    const QImage design = solid(400, 1, Qt::black);
    // (0, 0) is the fallback as well as the answer for a perfect fit, so the value alone does not
    // tell the two apart.
    EXPECT_EQ(QAEngine::align(shot, design, never), std::make_pair(0, 0));
}

TEST(QAEngineTest, CompareFindsMovedAndDifferingContent)
{
    // The expected captions are English literals, and the current language is shared by every test
    // in the process.
    Lang::shared().setCurrent(AppLanguage::en);
    const QImage design = withBlock(400, 300, QRect(100, 100, 60, 40));
    QImage hairline = design.copy();
    // The line lies well below the block, so no other difference touches it and its thinness alone
    // decides.
    QPainter(&hairline).fillRect(QRect(10, 200, 300, 1), Qt::black);
    struct Row {
        const char* name;
        QImage shot;
        double scale;
        std::vector<QString> captions;
        std::vector<QRectF> rects;
    };
    // Regions are made of 8 px cells. Moving the block from columns 100–159 to 105–164 leaves
    // differences in columns 100–104 and 160–164, over rows 100–139. The first strip gives the
    // cell column 96–103, and its single column 104 is too little to mark the next cell. Rows
    // 100–139 widen to whole cells, 96–143, hence a height of 48.
    const Row rows[] = {
        // The block's two uncovered edges are two regions; each matches the design moved 5 px.
        { "moved right by 5 px", withBlock(400, 300, QRect(105, 100, 60, 40)), 1,
            { QStringLiteral("Δx 5 · Δy 0 px"), QStringLiteral("Δx 5 · Δy 0 px") },
            { QRectF(96, 96, 8, 48), QRectF(160, 96, 8, 48) } },
        { "the same on a 2× shot reads 2.5 pt, rounded away", withBlock(400, 300, QRect(105, 100, 60, 40)), 2,
            { QStringLiteral("Δx 3 · Δy 0 px"), QStringLiteral("Δx 3 · Δy 0 px") },
            { QRectF(96, 96, 8, 48), QRectF(160, 96, 8, 48) } },
        { "moved up by 4 px", withBlock(400, 300, QRect(100, 96, 60, 40)), 1,
            { QStringLiteral("Δx 0 · Δy -4 px"), QStringLiteral("Δx 0 · Δy -4 px") },
            { QRectF(96, 96, 64, 8), QRectF(96, 136, 64, 8) } },
        { "missing", solid(400, 300, Qt::white), 1, { QStringLiteral("content differs") },
            { QRectF(96, 96, 64, 48) } },
        { "a hairline is no region", hairline, 1, {}, {} },
        { "two pixels thin is no region", withBlock(400, 300, QRect(100, 100, 60, 42)), 1, {}, {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The scale changes the offsets but not the rectangles: at 2 the 5 px move is stored as
        // 2.5 rounded to 3, while the rectangles stay in shot pixels.
        const QAEngine::Result result = compared(row.shot, design, 0.08, row.scale);
        EXPECT_EQ(captions(result), row.captions);
        std::vector<QRectF> rects;
        for (const QAEngine::Region& region : result.regions)
            rects.push_back(region.rect);
        EXPECT_EQ(rects, row.rects);
        // Ids start at 1 and follow the order of the list.
        for (std::size_t i = 0; i < result.regions.size(); ++i)
            EXPECT_EQ(result.regions[i].id, static_cast<int>(i) + 1);
    }
}

TEST(QAEngineTest, CaptionsInBothLanguages)
{
    // The fields are id, rectangle, horizontal and vertical offset. Without offsets the caption
    // falls back to the text for differing content.
    const QAEngine::Region moved { 1, {}, -3, 12 };
    const QAEngine::Region differs { 2, {}, std::nullopt, std::nullopt };
    Lang::shared().setCurrent(AppLanguage::vi);
    EXPECT_EQ(moved.caption(), QStringLiteral("Δx -3 · Δy 12 px"));
    EXPECT_EQ(differs.caption(), QStringLiteral("khác nội dung"));
    // The same region object now gives the English text, so the caption is built at each call and
    // not stored. This also leaves English set for the tests that follow.
    Lang::shared().setCurrent(AppLanguage::en);
    EXPECT_EQ(differs.caption(), QStringLiteral("content differs"));
}

TEST(QAEngineTest, DifferenceImageIsLightenedGreyWithMarkedPixelsRed)
{
    QImage design = solid(40, 30, QColor(100, 100, 100));
    QImage shot = design.copy();
    QPainter(&shot).fillRect(QRect(5, 5, 1, 1), Qt::white); // one differing pixel: painted, no region
    const QAEngine::Result result = compared(shot, design);
    EXPECT_TRUE(result.regions.empty());
    ASSERT_FALSE(result.diffImage.isNull());
    EXPECT_EQ(result.diffImage.format(), QImage::Format_RGBX8888);
    EXPECT_EQ(result.diffImage.size(), QSize(40, 30));
    // Grey is squeezed into the range 180 to 255 so that the red marks stand out. Here 100 × 75 /
    // 255 is 29 in integer division, which gives 209.
    const std::uint8_t grey = 180 + 100 * 75 / 255; // luma of (100, 100, 100) is 100
    for (int y = 0; y < 30; ++y) {
        const std::uint8_t* line = result.diffImage.constScanLine(y);
        for (int x = 0; x < 40; ++x) {
            // The format stores four bytes per pixel in the order red, green, blue and filler on
            // every platform, so the bytes can be read directly. The fourth is not compared.
            const std::uint8_t* px = line + 4 * x;
            const bool marked = x == 5 && y == 5;
            const std::array<std::uint8_t, 3> expected = marked
                ? std::array<std::uint8_t, 3> { 0xFF, 0x3B, 0x30 }
                : std::array<std::uint8_t, 3> { grey, grey, grey };
            // ASSERT stops at the first wrong pixel; otherwise a wrong grey would report up to
            // 1200 failures. The extra parentheses keep the commas inside the braces from
            // splitting the macro's arguments.
            ASSERT_EQ((std::array<std::uint8_t, 3> { px[0], px[1], px[2] }), expected) << x << "," << y;
        }
    }
}

TEST(QAEngineTest, CellGroupingAndOrder)
{
    struct Row {
        const char* name;
        std::vector<QRect> blocks; // present in the design, missing in the shot
        std::size_t regions;
    };
    // Eight rows of nine blocks make 72. Each block is 16 px wide and starts on a multiple of 8,
    // so it fills exactly four cells, and the gaps of 24 px across and 16 px down keep the blocks
    // apart.
    std::vector<QRect> many;
    for (int row = 0; row < 8; ++row)
        for (int col = 8; col >= 0; --col) // drawn right to left: the order must come from the sort
            many.push_back(QRect(8 + col * 40, 8 + row * 32, 16, 16));
    const Row rows[] = {
        { "diagonal neighbours are one region", { QRect(16, 16, 8, 8), QRect(24, 24, 8, 8) }, 1 },
        { "one empty cell apart are two", { QRect(16, 16, 8, 8), QRect(32, 16, 8, 8) }, 2 },
        { "72 groups give the first 60", many, 60 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QImage design = solid(400, 300, Qt::white);
        {
            // The inner scope ends the painter before the image is handed to the comparison.
            QPainter painter(&design);
            for (const QRect& block : row.blocks)
                painter.fillRect(block, Qt::black);
        }
        const QAEngine::Result result = compared(solid(400, 300, Qt::white), design);
        ASSERT_EQ(result.regions.size(), row.regions);
        for (std::size_t i = 1; i < result.regions.size(); ++i) {
            const QRectF& before = result.regions[i - 1].rect;
            const QRectF& after = result.regions[i].rect;
            // The order is by top edge and then by left edge, and strictly so: two regions with
            // the same corner would fail here as well.
            EXPECT_TRUE(before.y() < after.y() || (before.y() == after.y() && before.x() < after.x())) << i;
            EXPECT_EQ(result.regions[i].id, static_cast<int>(i) + 1);
        }
    }
    // Nine blocks a row: the 60th is the seventh row's sixth block, by top edge then left edge.
    QImage design = solid(400, 300, Qt::white);
    {
        QPainter painter(&design);
        for (const QRect& block : many)
            painter.fillRect(block, Qt::black);
    }
    const QAEngine::Result result = compared(solid(400, 300, Qt::white), design);
    ASSERT_EQ(result.regions.size(), 60u);
    // The 60th block has index 59 = 6 × 9 + 5, so it lies in row 6 and column 5 counted from zero,
    // at x = 8 + 5 × 40 = 208 and y = 8 + 6 × 32 = 200. Blocks are drawn from the right, so this
    // also shows that the list is cut after sorting.
    EXPECT_EQ(result.regions.back().rect, QRectF(208, 200, 16, 16));
}

TEST(QAEngineTest, ThresholdEnds)
{
    // One grey level apart is 1 / 255, about 0.004: above a threshold of 0 and far below 0.08.
    // Black against white is exactly 1.0 and is not marked at 1.0, so a difference has to exceed
    // the threshold, not just reach it.
    const QImage design = withBlock(200, 100, QRect(40, 40, 40, 40), QColor(120, 120, 120));
    const QImage shot = withBlock(200, 100, QRect(40, 40, 40, 40), QColor(121, 121, 121));
    EXPECT_EQ(compared(shot, design, 0).regions.size(), 1u) << "any difference at all marks at 0";
    EXPECT_TRUE(compared(shot, design, 0.08).regions.empty());
    EXPECT_TRUE(compared(solid(200, 100, Qt::black), solid(200, 100, Qt::white), 1.0).regions.empty())
        << "nothing passes 100 %";
}

TEST(QAEngineTest, EdgesOfTheComparedArea)
{
    // A design half the shot's height compares only where it reaches.
    const QImage shot = withBlock(200, 200, QRect(40, 140, 40, 40));
    // At the shot's width this design keeps its 100 rows, while the shot's block starts at row
    // 140, below the design's end.
    const QImage shortDesign = solid(200, 100, Qt::white);
    EXPECT_TRUE(compared(shot, shortDesign).regions.empty());
    // An offset design leaves its uncovered margin unmarked.
    std::optional<QAEngine::Result> shifted = QAEngine::compare(
        solid(200, 200, Qt::black), solid(200, 200, Qt::black), nullptr, 30, 30, never, 0.08, 1);
    // Moved by (30, 30), the design leaves the top and left 30 px of the black shot uncovered.
    // Taken as white paper, that margin would have been marked.
    ASSERT_TRUE(shifted);
    EXPECT_TRUE(shifted->regions.empty());
    // Too small for any cell.
    EXPECT_TRUE(compared(solid(2, 50, Qt::black), solid(2, 50, Qt::white)).regions.empty());
    EXPECT_TRUE(compared(solid(50, 2, Qt::black), solid(50, 2, Qt::white)).regions.empty());
}

TEST(QAEngineTest, StaleCallersGetNothing)
{
    const QImage design = pattern(600, 400, {});
    const QImage shot = pattern(600, 400, { 4, 4 });
    EXPECT_FALSE(QAEngine::compare(
        shot, design, nullptr, 0, 0, [] { return true; }, 0.08, 1));
    // Going stale midway (after a few checks) still drops the whole result.
    int checks = 0;
    // The callback answers false five times and true from the sixth call on, so this relies on the
    // comparison asking at least six times for a 600 × 400 pair.
    EXPECT_FALSE(QAEngine::compare(
        shot, design, nullptr, 0, 0, [&checks] { return ++checks > 5; }, 0.08, 1));
    // The alignment has no empty result, so a stale call answers (0, 0), just like a real zero
    // offset. A caller that needs to know has to ask its own stale check.
    EXPECT_EQ(QAEngine::align(shot, design, [] { return true; }), std::make_pair(0, 0));
}

TEST(QAEngineTest, PreparedPairMatchesTheFreshOne)
{
    const QImage design = pattern(2880, 1800, {});
    const QImage shot = pattern(2880, 1800, { 24, 0 });
    const QAEngine::Prepared prepared = QAEngine::prepare(shot, design);
    // The 2880 px width is capped at 1200, so the height becomes 1800 × 1200 / 2880 = 750 and `f`,
    // shot pixels per working pixel, is 2.4. The buffer of `b` is one row taller than the 750 rows
    // drawn into it.
    EXPECT_EQ(prepared.a.w, 1200);
    EXPECT_EQ(prepared.a.h, 750);
    EXPECT_DOUBLE_EQ(prepared.f, 2.4);
    EXPECT_EQ(prepared.b.validH, 750);
    EXPECT_EQ(prepared.b.h, 751);
    // The offset is given in shot pixels even with prepared buffers; 24 is 10 whole working
    // pixels, so the two patterns can coincide exactly.
    const auto cached = QAEngine::compare(shot, design, &prepared, 24, 0, never, 0.08, 2);
    const auto fresh = QAEngine::compare(shot, design, nullptr, 24, 0, never, 0.08, 2);
    ASSERT_TRUE(cached && fresh);
    EXPECT_EQ(cached->regions, fresh->regions);
    EXPECT_TRUE(cached->regions.empty()) << "aligned content differs nowhere";
}
