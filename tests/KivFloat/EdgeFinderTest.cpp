#include "KivFloat/EdgeFinder.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

QImage filled(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

PixelBuffer bufferOf(const QImage& image)
{
    std::optional<PixelBuffer> buffer = PixelBuffer::fromImage(image);
    EXPECT_TRUE(buffer.has_value());
    return *buffer;
}

// 100 × 60 of a plain background with a 20 × 20 square at (40, 20) in a 1-pixel outline.
QImage outlinedSquare(QPoint at = QPoint(40, 20))
{
    QImage image = filled(100, 60, QColor(250, 250, 250));
    QPainter painter(&image);
    painter.fillRect(QRect(at - QPoint(1, 1), QSize(22, 22)), QColor(40, 40, 40));
    painter.fillRect(QRect(at, QSize(20, 20)), QColor(30, 120, 220));
    return image;
}

TEST(PixelBufferMake, OneToOneCopyOrNothing)
{
    EXPECT_FALSE(PixelBuffer::fromImage(QImage()).has_value());
    EXPECT_FALSE(PixelBuffer::fromBytes(0, 1, QByteArray()).has_value());
    EXPECT_FALSE(PixelBuffer::fromBytes(2, 1, QByteArray(7, '\0')).has_value());
    // The fourth byte means nothing.
    const QByteArray bytes = QByteArray::fromHex("ff6b3d00"
                                                 "01020399");
    const std::optional<PixelBuffer> buffer = PixelBuffer::fromBytes(2, 1, bytes);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->color(0, 0), RGBColor::fromBytes(255, 107, 61));
    EXPECT_EQ(buffer->color(1, 0), RGBColor::fromBytes(1, 2, 3));
    // Outside reads the nearest edge pixel.
    EXPECT_EQ(buffer->color(-5, 9), RGBColor::fromBytes(255, 107, 61));
    EXPECT_EQ(buffer->color(7, -1), RGBColor::fromBytes(1, 2, 3));
    EXPECT_EQ(buffer->channelDelta(0, 0, 1, 0), 254);
}

TEST(PixelBufferSamples, ClippedAtTheBorder)
{
    const PixelBuffer buffer = bufferOf(filled(10, 10, Qt::white));
    EXPECT_EQ(buffer.samples(0, 0, 2).size(), 9);
    EXPECT_EQ(buffer.samples(5, 5, 2).size(), 25);
    EXPECT_EQ(buffer.samples(9, 5, 2).size(), 15);
}

TEST(PixelBufferAverage, GridStepFollowsTheArea)
{
    // Even columns red, odd columns blue: every pixel counts up to 400,000 of them, a grid of
    // every second pixel beyond (1000 × 1000 gives a step of 2 and so only red columns).
    QImage image(1000, 1000, QImage::Format_RGB32);
    for (int x = 0; x < image.width(); ++x) {
        const QRgb c = x % 2 ? qRgb(0, 0, 255) : qRgb(255, 0, 0);
        for (int y = 0; y < image.height(); ++y)
            image.setPixel(x, y, c);
    }
    const PixelBuffer buffer = bufferOf(image);
    EXPECT_EQ(buffer.average(QRectF(0, 0, 1000, 1000)), RGBColor(1, 0, 0));
    const std::optional<RGBColor> mix = buffer.average(QRectF(0, 0, 600, 600));
    ASSERT_TRUE(mix);
    EXPECT_DOUBLE_EQ(mix->r, 0.5);
    EXPECT_DOUBLE_EQ(mix->b, 0.5);
    // Rounded outwards: a fraction of one pixel is that pixel.
    EXPECT_EQ(buffer.average(QRectF(1.2, 3.5, 0.5, 0.2)), RGBColor(0, 0, 1));
    EXPECT_FALSE(buffer.average(QRectF(2000, 0, 10, 10)));
    EXPECT_FALSE(buffer.average(QRectF(-10, 0, 10, 10)));
}

TEST(EdgeFinderSpan, StepsDriftAndBorders)
{
    // Neighbours differ by 3 on one channel: every step passes, the drift stops at 10 (30 ≤ 32 < 33).
    QImage gradient(200, 3, QImage::Format_RGB32);
    for (int x = 0; x < gradient.width(); ++x)
        for (int y = 0; y < 3; ++y)
            gradient.setPixel(x, y, qRgb(std::min(3 * x, 255), 0, 0));
    const PixelBuffer ramp = bufferOf(gradient);
    EXPECT_EQ(EdgeFinder::span(ramp, 40, 1, false, 8), (EdgeFinder::Span { 30, 50 }));
    EXPECT_EQ(EdgeFinder::distance(ramp, 40, 1, 1, 0, 8), 10);
    EXPECT_EQ(EdgeFinder::distance(ramp, 3, 1, -1, 0, 8), 3);

    const PixelBuffer square = bufferOf(outlinedSquare());
    EXPECT_EQ(EdgeFinder::span(square, 50, 30, false, 8), (EdgeFinder::Span { 40, 59 }));
    EXPECT_EQ(EdgeFinder::span(square, 50, 30, true, 8), (EdgeFinder::Span { 20, 39 }));
    // The background run reaches the buffer's edges.
    EXPECT_EQ(EdgeFinder::span(square, 5, 5, false, 8), (EdgeFinder::Span { 0, 99 }));
    // Outside: the point itself, and no distance.
    EXPECT_EQ(EdgeFinder::span(square, -3, 7, true, 8), (EdgeFinder::Span { 7, 7 }));
    EXPECT_EQ(EdgeFinder::span(square, -3, 7, false, 8), (EdgeFinder::Span { -3, -3 }));
    EXPECT_EQ(EdgeFinder::distance(square, 100, 0, 1, 0, 8), 0);
    EXPECT_EQ(EdgeFinder::distance(square, 5, 5, 0, 0, 8), 0);
}

TEST(EdgeFinderRegions, SameColourAndOuterSize)
{
    const PixelBuffer square = bufferOf(outlinedSquare());
    EXPECT_EQ(EdgeFinder::sameColorRect(square, 45, 25, 8, 2'500'000), QRect(40, 20, 20, 20));
    EXPECT_EQ(EdgeFinder::outerRect(square, 45, 25, 8, 6), QRect(39, 19, 22, 22));
    // A border wider than the limit grows only by the limit; a limit below 1 grows nothing.
    EXPECT_EQ(EdgeFinder::outerRect(square, 45, 25, 8, 0), QRect(40, 20, 20, 20));

    // Touching the top edge: nothing above row 0 to grow into.
    const PixelBuffer top = bufferOf(outlinedSquare(QPoint(40, 0)));
    EXPECT_EQ(EdgeFinder::outerRect(top, 45, 5, 8, 6), QRect(39, 0, 22, 21));

    // A region that reaches around an obstacle is still found whole (scanline fill with a stack).
    QImage ring = filled(60, 60, Qt::white);
    QPainter painter(&ring);
    painter.fillRect(QRect(10, 10, 40, 40), Qt::black);
    painter.fillRect(QRect(20, 20, 20, 20), Qt::white);
    painter.fillRect(QRect(30, 10, 2, 12), Qt::white);
    painter.end();
    EXPECT_EQ(EdgeFinder::sameColorRect(bufferOf(ring), 12, 12, 8, 2'500'000), QRect(10, 10, 40, 40));

    // A corridor that winds down, back and up again (left, right, left): the fill must follow
    // runs that reach past the run they were found from on either side, in both directions.
    QImage winding = filled(80, 50, Qt::black);
    QPainter corridor(&winding);
    corridor.fillRect(QRect(60, 5, 10, 30), Qt::white); // down the right
    corridor.fillRect(QRect(5, 35, 65, 6), Qt::white); // back along the bottom
    corridor.fillRect(QRect(5, 2, 6, 33), Qt::white); // up the left
    corridor.fillRect(QRect(11, 2, 40, 4), Qt::white); // and out to the right again
    corridor.fillRect(QRect(54, 2, 2, 2), Qt::white); // a pixel pair it never touches
    corridor.end();
    EXPECT_EQ(EdgeFinder::sameColorRect(bufferOf(winding), 65, 6, 8, 2'500'000), QRect(5, 2, 65, 39));
    EXPECT_EQ(EdgeFinder::sameColorRect(bufferOf(winding), 40, 3, 8, 2'500'000), QRect(5, 2, 65, 39));
    // Its size counts every pixel once: 300 + 390 + 198 + 160.
    EXPECT_TRUE(EdgeFinder::sameColorRect(bufferOf(winding), 65, 6, 8, 1048));
    EXPECT_FALSE(EdgeFinder::sameColorRect(bufferOf(winding), 65, 6, 8, 1047));

    const PixelBuffer plain = bufferOf(filled(30, 20, Qt::gray));
    EXPECT_EQ(EdgeFinder::sameColorRect(plain, 3, 4, 8, 600), QRect(0, 0, 30, 20));
    EXPECT_FALSE(EdgeFinder::sameColorRect(plain, 3, 4, 8, 599));
    EXPECT_FALSE(EdgeFinder::sameColorRect(plain, 30, 4, 8, 600));
    EXPECT_EQ(EdgeFinder::outerRect(plain, 3, 4, 8, 6), QRect(0, 0, 30, 20));
}

TEST(EdgeFinderAutoFit, ShrinksToContent)
{
    const PixelBuffer square = bufferOf(outlinedSquare());
    struct Row {
        const char* name;
        QRectF given;
        QRectF fitted;
    };
    const Row rows[] = {
        { "around the square", QRectF(20, 5, 70, 50), QRectF(39, 19, 22, 22) },
        { "fractions round outwards", QRectF(20.5, 5.5, 69.2, 49.1), QRectF(39, 19, 22, 22) },
        { "nothing but background", QRectF(0, 0, 30, 15), QRectF(0, 0, 30, 15) },
        { "one pixel high", QRectF(30, 30, 40, 1), QRectF(30, 30, 40, 1) },
        { "outside", QRectF(200, 200, 10, 10), QRectF(200, 200, 10, 10) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(EdgeFinder::autoFit(square, 8, row.given), row.fitted);
    }
}

} // namespace
