// The stitcher on synthetic pages: what it does with each frame, and that a page stitched from its
// frames equals the page, pixel for pixel.
#include "KivCapture/ScrollCapture/Stitcher.h"

#include "tests/KivCapture/support/ScrollPages.h"

#include <gtest/gtest.h>

#include <random>

// Readable steps in failure messages.
void PrintTo(const Stitcher::Step& step, std::ostream* out)
{
    *out << step.text().toStdString();
}

namespace {

using Step = Stitcher::Step;
using ScrollPages::firstDifference;

// Changes rows [first, first + count) of a copy of the image beyond any tolerance.
QImage withRowsChanged(const QImage& image, int first, int count)
{
    QImage changed = image.copy();
    for (int y = first; y < first + count; ++y) {
        auto* line = reinterpret_cast<QRgb*>(changed.scanLine(y));
        for (int x = 0; x < changed.width(); ++x)
            line[x] = qRgb(255 - qRed(line[x]), 128, 255 - qBlue(line[x]));
    }
    return changed;
}

// A page whose rows change brightness steeply from one to the next but are flat across: no row
// has detail to recognise a movement by.
QImage gradientPage(QSize size)
{
    QImage page(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        const int luma = (3 * y) % 256;
        auto* line = reinterpret_cast<QRgb*>(page.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(luma, luma, luma);
    }
    return page;
}

} // namespace

TEST(StitcherTest, LimitKeepsTheOutputUnder120MillionPixels)
{
    struct Row {
        int width;
        int limitPx;
        int limit;
    };
    for (const Row row : {
             Row { 1200, 20000, 20000 },
             Row { 8000, 20000, 15000 }, // 120,000,000 / 8000
             Row { 60000, 20000, 2000 },
             Row { 60001, 20000, 2000 }, // wider frames keep 2000 rows
             Row { 1200, 0, 1000 }, // never below 1000 rows
             Row { 1200, 500, 1000 },
             Row { 0, 20000, 20000 },
         }) {
        SCOPED_TRACE(testing::Message() << row.width << " x " << row.limitPx);
        EXPECT_EQ(Stitcher(row.width, row.limitPx).limit(), row.limit);
    }
}

TEST(StitcherTest, FirstFrameIsTheImageUntilThePageMoves)
{
    const QImage page = ScrollPages::textPage(QSize(1200, 800), 1);
    Stitcher stitcher(1200, 20000);
    EXPECT_FALSE(stitcher.image()) << "no frame yet";

    EXPECT_EQ(stitcher.add(page, 0, true), Step::appended(800));
    EXPECT_EQ(stitcher.totalHeight(), 800);
    // The same frame again, and frames with up to 15 % of their rows changed in place: no movement.
    EXPECT_EQ(stitcher.add(page, 0, true), Step::unchanged());
    EXPECT_EQ(stitcher.add(withRowsChanged(page, 300, 120), 0, true), Step::unchanged());
    EXPECT_NE(stitcher.add(withRowsChanged(page, 300, 121), 0, true), Step::unchanged());
    EXPECT_EQ(stitcher.totalHeight(), 800);

    const std::optional<QImage> image = stitcher.image();
    ASSERT_TRUE(image);
    EXPECT_EQ(firstDifference(*image, page), "");
    EXPECT_FALSE(stitcher.image()) << "the image empties the stitcher";

    // After the image, the next frame starts over as a first frame.
    const QImage other = ScrollPages::textPage(QSize(1200, 800), 2);
    EXPECT_EQ(stitcher.add(other, 0, true), Step::appended(800));
    const std::optional<QImage> again = stitcher.image();
    ASSERT_TRUE(again);
    EXPECT_EQ(firstDifference(*again, other), "");
}

TEST(StitcherTest, FramesOfAnotherSizeAreNotPlacedAndChangeNothing)
{
    const QImage page = ScrollPages::textPage(QSize(600, 1400), 3);
    Stitcher stitcher(600, 20000);
    ASSERT_EQ(stitcher.add(ScrollPages::frame(page, 0, 500), 0, true), Step::appended(500));
    ASSERT_EQ(stitcher.add(ScrollPages::frame(page, 200, 500), 200, false).kind, Step::Kind::appended);

    // Another width, or another height (the region changed size): never placed, never restarted.
    EXPECT_EQ(stitcher.add(ScrollPages::textPage(QSize(601, 500), 3), 200, false), Step::noMatch());
    EXPECT_EQ(stitcher.add(ScrollPages::frame(page, 400, 480), 200, false), Step::noMatch());
    EXPECT_EQ(stitcher.add(ScrollPages::frame(page, 300, 520), 200, false), Step::noMatch());
    EXPECT_EQ(stitcher.totalHeight(), 700);
    EXPECT_EQ(stitcher.lastShift(), 200);

    ASSERT_EQ(stitcher.add(ScrollPages::frame(page, 400, 500), 200, false).kind, Step::Kind::appended);
    const std::optional<QImage> image = stitcher.image();
    ASSERT_TRUE(image);
    EXPECT_EQ(firstDifference(*image, ScrollPages::rows(page, 0, 900)), "");
}

TEST(StitcherTest, StickyHeaderAndFooterAppearOnce)
{
    const QImage page = ScrollPages::textPage(QSize(1200, 1400), 4);
    const QImage header = ScrollPages::bar(QSize(1200, 60), qRgb(20, 60, 140), 5);
    const QImage footer = ScrollPages::bar(QSize(1200, 40), qRgb(140, 40, 20), 6);
    const QImage first = ScrollPages::frame(page, 0, 800, header, footer);
    const QImage second = ScrollPages::frame(page, 300, 800, header, footer);

    Stitcher stitcher(1200, 20000);
    ASSERT_EQ(stitcher.add(first, 0, true), Step::appended(800));
    EXPECT_EQ(stitcher.add(second, 300, false), Step::appended(300));
    EXPECT_EQ(stitcher.totalHeight(), 1100);
    ASSERT_EQ(stitcher.strips().size(), 2u);
    EXPECT_EQ(firstDifference(stitcher.strips()[0], ScrollPages::rows(first, 0, 760)), "");
    EXPECT_EQ(firstDifference(stitcher.strips()[1], ScrollPages::rows(second, 460, 300)), "");

    const std::optional<QImage> image = stitcher.image();
    ASSERT_TRUE(image);
    const QImage expected = ScrollPages::stack({ ScrollPages::rows(first, 0, 760),
        ScrollPages::rows(second, 460, 300), ScrollPages::rows(second, 760, 40) });
    EXPECT_EQ(firstDifference(*image, expected), "");
}

TEST(StitcherTest, StitchedPagesEqualThePage)
{
    const QSize frameSize(900, 600);
    const QImage blankEnd = [&] {
        // Text that ends well before the page does: the last frames share blank rows at the bottom.
        QImage page = ScrollPages::textPage(QSize(900, 2600), 7);
        for (int y = 2100; y < page.height(); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(page.scanLine(y)), page.width(), qRgb(255, 255, 255));
        return page;
    }();
    struct Row {
        const char* name;
        QImage page;
        QImage header;
        QImage footer;
        bool noHint; // as when the user scrolls by hand
        std::vector<int> offsets;
    };
    const std::vector<Row> rows {
        { "text, expected moves", ScrollPages::textPage(QSize(900, 2600), 8), {}, {}, false,
            { 0, 360, 720, 1000, 1360, 1700, 2000 } },
        { "text, scrolled by hand", ScrollPages::textPage(QSize(900, 2600), 9), {}, {}, true,
            { 0, 137, 411, 590, 1013, 1441, 1890, 2000 } },
        { "sticky header and footer", ScrollPages::textPage(QSize(900, 2600), 10),
            ScrollPages::bar(QSize(900, 48), qRgb(30, 90, 60), 11),
            ScrollPages::bar(QSize(900, 36), qRgb(90, 30, 60), 12), false,
            { 0, 300, 600, 900, 1200, 1500, 1800, 2000 } },
        // Look-alike items: only the hint tells a move by one item from a move by two.
        { "repeated rows", ScrollPages::repeatedPage(QSize(900, 2600), 13), {}, {}, false,
            { 0, 360, 720, 1080, 1440, 1800, 2000 } },
        { "blank end of the page", blankEnd, {}, {}, false, { 0, 360, 720, 1080, 1440, 1800, 1900, 2000 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Stitcher stitcher(frameSize.width(), 20000);
        int previous = 0;
        for (const int offset : row.offsets) {
            SCOPED_TRACE(offset);
            const QImage frame
                = ScrollPages::frame(row.page, offset, frameSize.height(), row.header, row.footer);
            const Step step = stitcher.add(frame, offset - previous, row.noHint);
            ASSERT_EQ(step.kind, Step::Kind::appended);
            if (offset > 0) {
                EXPECT_EQ(stitcher.lastShift(), offset - previous);
            }
            previous = offset;
        }
        const int last = row.offsets.back();
        const int headerRows = row.header.isNull() ? 0 : row.header.height();
        const int footerRows = row.footer.isNull() ? 0 : row.footer.height();
        QList<QImage> parts;
        if (headerRows > 0)
            parts << row.header;
        parts << ScrollPages::rows(row.page, headerRows, last + frameSize.height() - footerRows - headerRows);
        if (footerRows > 0)
            parts << row.footer;
        const QImage expected = ScrollPages::stack(parts);
        EXPECT_EQ(stitcher.totalHeight(), expected.height());
        const std::optional<QImage> image = stitcher.image();
        ASSERT_TRUE(image);
        EXPECT_EQ(firstDifference(*image, expected), "");
    }
}

TEST(StitcherTest, PageShorterThanTheRegionIsTheFirstFrame)
{
    // The whole page fits: every later frame shows the same thing.
    QImage frame = ScrollPages::textPage(QSize(700, 500), 14);
    Stitcher stitcher(700, 20000);
    ASSERT_EQ(stitcher.add(frame, 0, true), Step::appended(500));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(stitcher.add(frame.copy(), 300, false), Step::unchanged());
    const std::optional<QImage> image = stitcher.image();
    ASSERT_TRUE(image);
    EXPECT_EQ(firstDifference(*image, frame), "");
}

TEST(StitcherTest, HeightLimitCutsTheOutputAtExactlyTheLimit)
{
    const QImage page = ScrollPages::textPage(QSize(400, 3000), 15);
    Stitcher stitcher(400, 1000);
    ASSERT_EQ(stitcher.limit(), 1000);
    ASSERT_EQ(stitcher.add(ScrollPages::frame(page, 0, 600), 0, true), Step::appended(600));
    ASSERT_EQ(stitcher.add(ScrollPages::frame(page, 300, 600), 300, false).kind, Step::Kind::appended);
    ASSERT_EQ(stitcher.totalHeight(), 900);
    ASSERT_EQ(stitcher.add(ScrollPages::frame(page, 600, 600), 300, false).kind, Step::Kind::appended);
    ASSERT_GE(stitcher.totalHeight(), 1000);
    // At the limit, nothing more is taken.
    EXPECT_EQ(stitcher.add(ScrollPages::frame(page, 900, 600), 300, false), Step::noMatch());
    EXPECT_EQ(stitcher.totalHeight(), 1200);
    const std::optional<QImage> image = stitcher.image();
    ASSERT_TRUE(image);
    EXPECT_EQ(firstDifference(*image, ScrollPages::rows(page, 0, 1000)), "");
}

TEST(StitcherTest, PageWithoutDetailMovesAsExpectedOnlyWithAHint)
{
    const QImage page = gradientPage(QSize(480, 1400));
    const QImage first = ScrollPages::frame(page, 0, 600);
    const QImage second = ScrollPages::frame(page, 240, 600);
    ASSERT_TRUE(Stitcher::keyRows(*Stitcher::signature(second), 0, 600).empty());

    Stitcher guided(480, 20000);
    guided.add(first, 0, true);
    EXPECT_EQ(guided.add(second, 240, false), Step::appended(240));
    const std::optional<QImage> image = guided.image();
    ASSERT_TRUE(image);
    EXPECT_EQ(firstDifference(*image, ScrollPages::rows(page, 0, 840)), "");

    Stitcher unguided(480, 20000);
    unguided.add(first, 0, true);
    EXPECT_EQ(unguided.add(second, 240, true), Step::noMatch());
    // A hint beyond the largest movement the band allows is not trusted either.
    EXPECT_EQ(unguided.add(second, 560, false), Step::noMatch());
    EXPECT_EQ(unguided.totalHeight(), 600);
}

TEST(StitcherTest, SignatureSumsTheLumaOfEachBucket)
{
    // Width 1210: 24 buckets, the first 23 of 50 columns and the last of 60.
    QImage image(1210, 2, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30)); // luma (770 + 3000 + 870) >> 8 = 18
    const std::optional<Stitcher::Sig> sig = Stitcher::signature(image);
    ASSERT_TRUE(sig);
    EXPECT_EQ(sig->rows, 2);
    EXPECT_EQ(sig->buckets, 24);
    EXPECT_EQ(sig->bucketPixels, 50);
    EXPECT_EQ(sig->row(1)[0], 50 * 18);
    EXPECT_EQ(sig->row(1)[23], 60 * 18);
    // The same pixels in another layout give the same signature.
    const std::optional<Stitcher::Sig> rgba
        = Stitcher::signature(image.convertToFormat(QImage::Format_RGBA8888));
    ASSERT_TRUE(rgba);
    EXPECT_EQ(rgba->values, sig->values);
    EXPECT_FALSE(Stitcher::signature(QImage()));
    EXPECT_EQ(Stitcher::signature(QImage(3, 1, QImage::Format_RGB32))->buckets, 3);
}

namespace {

// Signatures of 800 rows in 24 buckets of 50 pixels: the new frame has `keys` detailed rows 50
// apart (flat zero rows between them); the reference shows each of them at every one of `shifts`
// rows further down.
struct CraftedFrames {
    Stitcher::Sig reference;
    Stitcher::Sig next;
};

CraftedFrames crafted(int keys, const std::vector<int>& shifts)
{
    CraftedFrames frames;
    for (Stitcher::Sig* sig : { &frames.reference, &frames.next }) {
        sig->rows = 800;
        sig->buckets = 24;
        sig->bucketPixels = 50;
        sig->values.assign(800 * 24, 0);
    }
    std::mt19937 random(99);
    std::uniform_int_distribution<int> value(0, 12000);
    for (int i = 0; i < keys; ++i) {
        const int k = 20 + 50 * i;
        for (int b = 0; b < 24; ++b) {
            const int32_t v = value(random);
            frames.next.values[k * 24 + b] = v;
            for (const int shift : shifts)
                frames.reference.values[(k + shift) * 24 + b] = v;
        }
    }
    return frames;
}

} // namespace

TEST(StitcherTest, EqualScoresGoToTheHintOrElseToTheSmallerMove)
{
    const CraftedFrames frames = crafted(11, { 238, 241 });
    struct Row {
        const char* name;
        int hint;
        bool noHint;
        int shift;
    };
    for (const Row row : {
             Row { "hint 240", 240, false, 241 },
             Row { "hint 239", 239, false, 238 },
             Row { "no hint", 240, true, 238 },
         }) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(
            Stitcher::findShift(frames.reference, frames.next, 0, 800, row.hint, row.noHint), row.shift);
    }
}

TEST(StitcherTest, MovementNeedsEightyFivePercentOfItsSampledRows)
{
    // One of the sampled rows disagrees: 5 of 6 (0.83) is too few, 6 of 7 (0.86) is enough.
    for (const auto& [keys, found] : { std::pair { 6, false }, std::pair { 7, true } }) {
        SCOPED_TRACE(keys);
        CraftedFrames frames = crafted(keys, { 200 });
        frames.reference.values[(20 + 200) * 24 + 5] += 500;
        const std::optional<int> shift = Stitcher::findShift(frames.reference, frames.next, 0, 800, 0, true);
        EXPECT_EQ(shift, found ? std::optional<int>(200) : std::nullopt);
    }
}
