#include "KivEditor/PixelBuffer.h"

#include <QColorSpace>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using KivEditor::PixelBuffer;
using Px = PixelBuffer::Px;

QImage filled(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

std::shared_ptr<const PixelBuffer> bufferOf(const QImage& image)
{
    auto buffer = PixelBuffer::create(image);
    EXPECT_TRUE(buffer);
    return buffer;
}

TEST(PixelBuffer, MadeFromAnyImageWithPixels)
{
    EXPECT_FALSE(PixelBuffer::create(QImage()));
    EXPECT_FALSE(PixelBuffer::create(QImage(0, 5, QImage::Format_RGB32)));

    QImage image = filled(3, 2, QColor(10, 20, 30));
    image.setPixel(2, 1, qRgb(200, 100, 50));
    const auto buffer = bufferOf(image);
    EXPECT_EQ(buffer->width(), 3);
    EXPECT_EQ(buffer->height(), 2);
    // Red, green, blue, alpha per pixel, top row first, rows of exactly width × 4 bytes.
    const uchar* last = buffer->data() + (1 * 3 + 2) * 4;
    EXPECT_EQ((std::array<int, 4> { last[0], last[1], last[2], last[3] }),
        (std::array<int, 4> { 200, 100, 50, 255 }));

    // A tagged image is read in sRGB.
    QImage p3 = filled(1, 1, QColor(200, 100, 50));
    p3.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    EXPECT_NE(bufferOf(p3)->pixel(0, 0), (Px { 200, 100, 50, 255 }));
}

TEST(PixelBuffer, PixelsClampIntoTheImageAndReadStraightColour)
{
    QImage image = filled(8, 12, Qt::white);
    for (int y = 0; y < 12; ++y) {
        image.setPixel(0, y, qRgb(1, 2, 3));
        image.setPixel(7, y, qRgb(4, 5, 6));
    }
    image.setPixel(3, 3, qPremultiply(qRgba(255, 0, 0, 128)));
    const auto buffer = bufferOf(image);
    EXPECT_EQ(buffer->pixel(-5, 10), (Px { 1, 2, 3, 255 }));
    EXPECT_EQ(buffer->pixel(8 + 3, 10), (Px { 4, 5, 6, 255 }));
    EXPECT_EQ(buffer->pixel(7, 500), (Px { 4, 5, 6, 255 }));
    // Half-transparent red reads as red (what it shows), not as its stored (128, 0, 0).
    EXPECT_EQ(buffer->pixel(3, 3), (Px { 255, 0, 0, 128 }));
}

TEST(PixelBufferFloodFill, BoxOfTheSameColouredArea)
{
    // A light page with a 40 × 20 button: a dark border around a fill that differs from it.
    QImage page = filled(100, 60, QColor(250, 250, 250));
    {
        QPainter painter(&page);
        painter.fillRect(QRect(20, 10, 42, 22), QColor(40, 40, 40));
        painter.fillRect(QRect(21, 11, 40, 20), QColor(60, 120, 220));
        painter.fillRect(QRect(30, 15, 5, 5), QColor(62, 121, 219)); // within tolerance: part of it
    }
    page.setPixel(80, 50, qRgb(0, 0, 0)); // isolated
    // A ramp whose red grows by 5 a pixel: a slow gradient does not leak, every pixel is
    // compared with the seed.
    QImage ramp = filled(60, 3, Qt::black);
    for (int x = 0; x < 60; ++x) {
        for (int y = 0; y < 3; ++y)
            ramp.setPixel(x, y, qRgb(5 * x, 0, 0));
    }
    // Half-transparent red stores as (128, 0, 0), the same bytes as opaque dark red beside it;
    // straight colours tell them apart.
    QImage glass = filled(20, 4, QColor(128, 0, 0));
    for (int x = 0; x < 10; ++x) {
        for (int y = 0; y < 4; ++y)
            glass.setPixel(x, y, qPremultiply(qRgba(255, 0, 0, 128)));
    }
    struct Row {
        const char* name;
        QImage image;
        QPoint seed;
        int limit;
        std::optional<QRect> box;
    };
    const Row rows[] = {
        { "button fill, exactly its extent", page, QPoint(50, 25), 4000000, QRect(21, 11, 40, 20) },
        { "button border", page, QPoint(20, 10), 4000000, QRect(20, 10, 42, 22) },
        { "isolated pixel", page, QPoint(80, 50), 4000000, QRect(80, 50, 1, 1) },
        { "gradient stops at the tolerance", ramp, QPoint(30, 1), 4000000, QRect(26, 0, 9, 3) },
        { "straight colours", glass, QPoint(2, 2), 4000000, QRect(0, 0, 10, 4) },
        // Depth first, the up neighbour is visited first: the first five pixels go straight up.
        { "limit keeps the box so far", filled(10, 10, Qt::white), QPoint(5, 5), 5, QRect(5, 1, 1, 5) },
        { "left of the image", page, QPoint(-1, 5), 100, std::nullopt },
        { "below the image", page, QPoint(5, 60), 100, std::nullopt },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(bufferOf(row.image)->floodFillBounds(row.seed.x(), row.seed.y(), 24, row.limit), row.box);
    }
}

TEST(PixelBufferColours, BorderAndInk)
{
    // A line of black text on white, with a thin grey rule just above it.
    QImage page = filled(200, 60, Qt::white);
    {
        QPainter painter(&page);
        painter.fillRect(QRect(0, 18, 200, 1), QColor(160, 160, 160));
        for (int x = 22; x < 170; x += 6)
            painter.fillRect(QRect(x, 22, 3, 10), Qt::black);
        painter.fillRect(QRect(180, 40, 3, 8), QColor(220, 30, 30)); // a red glyph
        painter.fillRect(QRect(0, 45, 100, 15), QColor(30, 40, 50)); // a dark panel
    }
    const auto buffer = bufferOf(page);
    struct Row {
        const char* name;
        QRectF rect;
        RGBA color;
    };
    const Row rows[] = {
        { "the rule's rows lose the count", QRectF(20, 20, 152, 14), RGBA(1, 1, 1, 1) },
        { "a ring wholly outside the image", QRectF(-2, -2, 204, 64), RGBA(1, 1, 1, 1) },
        { "samples outside are skipped", QRectF(-50, 10, 51, 8), RGBA(1, 1, 1, 1) },
        { "inside a dark panel", QRectF(10, 50, 50, 4), RGBA(30 / 255.0, 40 / 255.0, 50 / 255.0, 1) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(buffer->borderColor(row.rect), row.color);
    }
    // One pixel beside the red glyph: the glyph's colour, not the page's.
    EXPECT_EQ(buffer->inkColor(179, 44), (Px { 220, 30, 30, 255 }));
    EXPECT_EQ(buffer->inkColor(100, 5), (Px { 255, 255, 255, 255 }));
    EXPECT_EQ(Px::fromUnit(1, 0.5, 0.999), (Px { 255, 127, 254, 255 }));
}

} // namespace
