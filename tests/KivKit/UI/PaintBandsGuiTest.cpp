// Fills cut into bands of device rows must leave exactly the pixels of the fill in one piece: the
// overlay and the loupe draw their thin tall strips this way on every drag step.
#include "KivKit/UI/PaintBands.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// An opaque picture of 300 by 400 logical units, the same on each call with the same ratio, so two
// calls give equal grounds to compare.
QImage canvas(double ratio)
{
    QImage image(int(std::ceil(300 * ratio)), int(std::ceil(400 * ratio)), QImage::Format_RGB32);
    // A ground that differs on every row shows a row blended twice or not at all.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 5) & 0xff, (y * 3) & 0xff, 90));
    // setPixel counts device pixels, while a painter opened on the image afterwards works in
    // logical units, which is what the test rectangles use.
    image.setDevicePixelRatio(ratio);
    return image;
}

// The rectangle is in logical units before the offset is added. Keep new cases inside the canvas,
// since whatever falls outside is not compared.
struct Case {
    const char* name;
    double ratio;
    QPointF offset; // the painter's translation before the fill
    QRectF rect;
    bool antialiased;
};

// Cuts are harmless only between whole device rows. An offset of 0.5 at ratio 2 moves the fill by
// 0.5 * 2 = 1 row and can still be banded; 0.3 at ratio 1 would put the cuts inside a row, where
// an antialiased edge blends twice.
const Case cases[] = {
    { "a thin strip taller than one band", 1, {}, { 10, 5, 1, 390 }, false },
    { "fractional edges, antialiased (the loupe's grid)", 1, {}, { 20.4, 3.3, 1, 381.8 }, true },
    { "a strip starting on a band's edge", 1, {}, { 30, 64, 8, 128 }, false },
    { "shorter than a band", 1, {}, { 40, 70, 8, 20 }, true },
    { "a whole-pixel offset", 1, { 3, 17 }, { 50.5, 10.25, 2, 300.5 }, true },
    { "twice the density: bands of half as many logical rows", 2, {}, { 60.25, 7.75, 1, 350 }, true },
    { "twice the density with a half-point offset", 2, { 0, 0.5 }, { 70, 11, 3, 300 }, false },
    { "a fractional density is filled in one piece", 1.5, {}, { 80.3, 9.1, 1, 300 }, true },
    { "a fractional offset is filled in one piece", 1, { 0, 0.3 }, { 90, 9, 4, 300 }, true },
};

TEST(PaintBandsGuiTest, ABandedFillLeavesThePixelsOfOneFill)
{
    // Must stay translucent: an opaque colour would look the same painted once or twice.
    const QColor translucent(255, 255, 255, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage whole = canvas(c.ratio);
        QImage banded = canvas(c.ratio);
        for (QImage* image : { &whole, &banded }) {
            QPainter painter(image);
            painter.setRenderHint(QPainter::Antialiasing, c.antialiased);
            painter.translate(c.offset);
            if (image == &whole)
                painter.fillRect(c.rect, translucent);
            else
                PaintBands::fillRect(painter, c.rect, translucent);
        }
        // Guards the comparison below, which two untouched canvases would also pass.
        EXPECT_NE(whole, canvas(c.ratio));
        EXPECT_EQ(whole, banded);
    }
}

TEST(PaintBandsGuiTest, BandsCoverTheRectangleOnceInPiecesOfAtMostTheBandHeight)
{
    struct Split {
        const char* name;
        QRectF rect;
        int scale;
        int pieces;
    };
    // With bands of 64 device rows, 200 rows give 64 + 64 + 64 + 8, four pieces. At scale 2, 100
    // logical rows are 200 device rows and again give four.
    const Split splits[] = {
        { "one band", { 0, 0, 5, 64 }, 1, 1 },
        { "a cut at every band edge", { 0, 0, 5, 200 }, 1, 4 },
        { "fractional ends keep their places", { 0, 10.5, 5, 117.25 }, 1, 2 },
        { "twice the density cuts every 32 logical rows", { 0, 0, 5, 100 }, 2, 4 },
        { "empty", { 0, 0, 5, 0 }, 1, 0 },
    };
    for (const Split& s : splits) {
        SCOPED_TRACE(s.name);
        const QList<QRectF> bands = PaintBands::bands(s.rect, s.scale);
        ASSERT_EQ(bands.size(), s.pieces);
        // Walks down the bands: each must start exactly where the last one ended, which rules out
        // gaps and overlaps. Exact comparison works because the table uses multiples of 0.25,
        // which a double holds without error.
        double top = s.rect.top();
        for (const QRectF& band : bands) {
            EXPECT_EQ(band.top(), top);
            EXPECT_EQ(band.left(), s.rect.left());
            EXPECT_EQ(band.width(), s.rect.width());
            EXPECT_LE(band.height() * s.scale, PaintBands::maxRows);
            top = band.bottom();
        }
        if (!bands.isEmpty()) {
            EXPECT_EQ(top, s.rect.bottom());
        }
    }
}

TEST(PaintBandsGuiTest, ARegionIsPaintedOnceEverywhereAndNowhereElse)
{
    // A translucent fill per band shows a pixel painted twice (darker) or left out.
    QRegion area(QRect(5, 3, 20, 300));
    area += QRect(100, 60, 150, 70);
    // Overlaps the first rectangle in columns 15 to 24; the region holds that overlap once, so it
    // must be blended once.
    area += QRect(15, 200, 200, 9);
    for (const double ratio : { 1.0, 2.0 }) {
        SCOPED_TRACE(ratio);
        QImage once = canvas(ratio);
        QImage banded = canvas(ratio);
        const QColor translucent(0, 0, 0, 60);
        {
            QPainter painter(&once);
            // The reference: one fill of the bounding box, cut down to the region by the clip.
            painter.setClipRegion(area);
            painter.fillRect(area.boundingRect(), translucent);
        }
        {
            QPainter painter(&banded);
            // The test sets no clip here, so a band reaching outside the region unclipped would
            // show up as a difference from the reference.
            PaintBands::forEach(painter, area, [&](const QRect& band) {
                EXPECT_LE(band.height() * ratio, PaintBands::maxRows);
                painter.fillRect(band, translucent);
            });
        }
        EXPECT_EQ(once, banded);
    }
}

} // namespace
