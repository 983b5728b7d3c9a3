/*
 * Checks two ways of covering a box on an image: filling it from the colours along its border, and
 * shrinking it to one pixel per block. The fill is compared with fixed byte tables, so a colour
 * that is off by a single step fails. Pixelation is checked by recomputing each block's mean from
 * the source pixels, with effectArea and expandBlocks linking tile cells back to image positions.
 * Other cases pin tile sizes, clipping and null results. The tests share no state, so their order
 * does not matter.
 */
#include "KivEditor/EffectTiles.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// A smooth ramp: red grows to the right, green downwards, blue falls to the right.
QImage ramp(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        // qRgb keeps the low eight bits of each channel, so the ramp is smooth only up to 9 by 7
        // pixels (8 * 30 = 240, 6 * 40 = 240). The exact-byte rows use 8 by 6; larger ramps wrap
        // around and serve only for checks of size and position.
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 30, y * 40, 200 - x * 10));
    }
    return image;
}

using Rgb = std::array<int, 3>;

std::vector<std::vector<Rgb>> channels(const QImage& tile)
{
    std::vector<std::vector<Rgb>> rows;
    for (int y = 0; y < tile.height(); ++y) {
        std::vector<Rgb> row;
        for (int x = 0; x < tile.width(); ++x) {
            const QRgb p = tile.pixel(x, y);
            // The triples leave alpha out, so a tile that is not fully opaque has to be caught
            // here.
            EXPECT_EQ(qAlpha(p), 255);
            row.push_back({ qRed(p), qGreen(p), qBlue(p) });
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(EffectTilesErase, FillsFromTheBorderWithTheFixedDither)
{
    // Expected bytes worked out apart from this code, in single precision, from the weights,
    // the border samples and the dither hash.
    struct Row {
        const char* name;
        QImage image;
        QRectF rect;
        std::vector<std::vector<Rgb>> bytes;
    };
    QImage flat(10, 10, QImage::Format_ARGB32_Premultiplied);
    flat.fill(qRgb(100, 100, 100));
    // The fractional box runs from 2.5 to 5.6 across and from 1.2 to 3.8 down. Rounded outwards
    // that is columns 2 to 5 and rows 1 to 3, the same pixels as QRectF(2, 1, 4, 3), so both rows
    // expect identical bytes.
    const Row rows[] = {
        { "uniform surroundings keep their colour up to the dither", flat, QRectF(3, 3, 3, 3),
            { { { 98, 98, 98 }, { 100, 100, 100 }, { 100, 100, 100 } },
                { { 100, 100, 100 }, { 99, 99, 99 }, { 98, 98, 98 } },
                { { 98, 98, 98 }, { 100, 100, 100 }, { 100, 100, 100 } } } },
        { "each side pulls its own border colour in", ramp(8, 6), QRectF(2, 1, 4, 3),
            { { { 52, 32, 180 }, { 89, 31, 171 }, { 121, 30, 159 }, { 157, 35, 148 } },
                { { 51, 80, 183 }, { 87, 79, 170 }, { 120, 78, 157 }, { 158, 79, 146 } },
                { { 52, 124, 180 }, { 89, 130, 171 }, { 121, 129, 159 }, { 157, 126, 148 } } } },
        { "at the left image edge the box's own first column stands in", ramp(8, 6), QRectF(0, 1, 3, 2),
            { { { 7, 34, 195 }, { 35, 34, 189 }, { 69, 36, 177 } },
                { { 9, 84, 197 }, { 34, 86, 187 }, { 67, 82, 175 } } } },
        { "a fractional box covers every pixel it touches", ramp(8, 6), QRectF(2.5, 1.2, 3.1, 2.6),
            { { { 52, 32, 180 }, { 89, 31, 171 }, { 121, 30, 159 }, { 157, 35, 148 } },
                { { 51, 80, 183 }, { 87, 79, 170 }, { 120, 78, 157 }, { 158, 79, 146 } },
                { { 52, 124, 180 }, { 89, 130, 171 }, { 121, 129, 159 }, { 157, 126, 148 } } } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage tile = eraseFillTile(row.image, 1, row.rect);
        ASSERT_FALSE(tile.isNull());
        EXPECT_EQ(channels(tile), row.bytes);
    }
}

TEST(EffectTilesErase, QuarterPreviewAndEmptyAreas)
{
    const QImage image = ramp(400, 400);
    // A divisor of 4 rounds a partial pixel up: 301 / 4 = 75.25 gives 76 columns, while 300 / 4
    // gives exactly 75 rows.
    const QImage preview = eraseFillTile(image, 4, QRectF(10, 10, 301, 300));
    EXPECT_EQ(preview.size(), QSize(76, 75));
    EXPECT_EQ(eraseFillTile(image, 1, QRectF(10, 10, 301, 300)).size(), QSize(301, 300));
    // Partly outside: only the part on the image is filled.
    EXPECT_EQ(eraseFillTile(image, 1, QRectF(380, -5, 50, 15)).size(), QSize(20, 10));
    // A box with no pixel on the image, or with no width, gives a null image that callers can test
    // for.
    EXPECT_TRUE(eraseFillTile(image, 1, QRectF(500, 500, 20, 20)).isNull());
    EXPECT_TRUE(eraseFillTile(image, 1, QRectF(10, 10, 0, 20)).isNull());
}

TEST(EffectTilesPixelate, BlocksAreTheMeanOfTheirPixels)
{
    // A 1-px checkerboard of black and white under red text-like strokes: what must not survive.
    QImage image(64, 40, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    {
        // The inner scope ends the painter before the image is read. Without antialiasing the
        // stroke is pure red, so the means differ between channels.
        QPainter painter(&image);
        painter.setPen(QPen(Qt::red, 1));
        painter.drawLine(0, 7, 63, 19);
    }
    struct Row {
        const char* name;
        QRectF rect;
        double block;
        QSize tileSize;
    };
    // The block count is rounded up and the area is then shared out evenly: 50 / 12 gives 5
    // columns and 30 / 12 gives 3 rows, each block 10 by 10 rather than 12 with a narrow
    // remainder.
    const Row rows[] = {
        { "whole blocks", QRectF(4, 4, 48, 24), 12, QSize(4, 2) },
        { "a partial last block", QRectF(3, 5, 50, 30), 12, QSize(5, 3) },
        { "a box smaller than one block is one block", QRectF(10, 10, 7, 7), 12, QSize(1, 1) },
        { "block sizes below two count as two", QRectF(0, 0, 8, 8), 0.5, QSize(4, 4) },
        // ceil(9 / 2) blocks would make some one pixel wide, keeping an original pixel.
        { "no block is thinner than two pixels", QRectF(0, 0, 9, 9), 2, QSize(4, 4) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage tile = pixelateTile(image, row.rect, row.block);
        ASSERT_EQ(tile.size(), row.tileSize);
        const QRect area = effectArea(image, row.rect);
        const QImage blocks = expandBlocks(tile, area.size());
        // Every tile pixel is drawn as one block; the block shows its own pixels' mean.
        std::vector<std::array<long, 5>> sums(size_t(tile.width() * tile.height()), { 0, 0, 0, 0, 0 });
        std::vector<QRgb> shown(sums.size(), 0);
        for (int y = 0; y < area.height(); ++y) {
            for (int x = 0; x < area.width(); ++x) {
                const QRgb out = blocks.pixel(x, y);
                // The block a pixel belongs to is the tile cell its centre lies in.
                const int column = ((2 * x + 1) * tile.width()) / (2 * area.width());
                // Doubling both sides keeps the half-pixel centre in integers. With 9 pixels over
                // 4 cells, x = 4 gives 9 * 4 / 18 = 2, and the cells come out 2, 2, 3 and 2 pixels
                // wide.
                const int line = ((2 * y + 1) * tile.height()) / (2 * area.height());
                const size_t cell = size_t(line * tile.width() + column);
                // Exact equality rules out smoothing between neighbouring blocks, and makes it
                // enough to keep any one pixel per cell in shown.
                ASSERT_EQ(out, tile.pixel(column, line));
                const QRgb in = image.pixel(area.x() + x, area.y() + y);
                // Slots 0 to 2 add up the channels and slot 3 counts the pixels, the divisor for
                // the mean.
                sums[cell][0] += qRed(in);
                sums[cell][1] += qGreen(in);
                sums[cell][2] += qBlue(in);
                sums[cell][3] += 1;
                shown[cell] = out;
            }
        }
        for (size_t cell = 0; cell < sums.size(); ++cell) {
            const long n = sums[cell][3];
            // Four pixels is the smallest block, 2 by 2; the assertion also stops the test before
            // a division by zero.
            ASSERT_GE(n, 4) << "block " << cell;
            // The tolerance leaves the rounding open: two black and two white pixels average
            // 127.5, so 127 and 128 both pass.
            EXPECT_NEAR(qRed(shown[cell]), double(sums[cell][0]) / n, 1.0) << "block " << cell;
            EXPECT_NEAR(qGreen(shown[cell]), double(sums[cell][1]) / n, 1.0) << "block " << cell;
            EXPECT_NEAR(qBlue(shown[cell]), double(sums[cell][2]) / n, 1.0) << "block " << cell;
        }
    }
}

TEST(EffectTilesPixelate, ClippedToTheImageAndNothingOutside)
{
    const QImage image = ramp(40, 30);
    // The right edge at 19.5 rounds out to 20, and the bottom at 50.2 is cut to the image height
    // of 30. The remaining 20 by 10 pixels make 4 by 2 blocks of 5.
    EXPECT_EQ(effectArea(image, QRectF(-10.5, 20.2, 30, 30)), QRect(0, 20, 20, 10));
    EXPECT_EQ(pixelateTile(image, QRectF(-10.5, 20.2, 30, 30), 5).size(), QSize(4, 2));
    EXPECT_TRUE(pixelateTile(image, QRectF(50, 50, 10, 10), 5).isNull());
    // A negative size counts as its normalised rectangle.
    EXPECT_EQ(effectArea(image, QRectF(30, 20, -10, -10)), QRect(20, 10, 10, 10));
}

} // namespace
