#include "KivEditor/ShadowLayer.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <thread>

namespace {

QImage white(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Black at 0.28 over white, with no blur: 255 × 0.72.
constexpr int shaded = 184;

TEST(ShadowLayer, ContentOverItsShiftedShadowInDevicePixels)
{
    struct Row {
        const char* name;
        double scale; // the painter's transform: the canvas at 200 % draws this way
        double ratio; // the device's: a window on a screen scaled by 2
        QRect deviceSquare;
    };
    const Row rows[] = {
        { "image pixels", 1, 1, QRect(10, 10, 20, 20) },
        { "a zoomed painter keeps the offset in device pixels", 2, 1, QRect(20, 20, 40, 40) },
        { "a doubled device is counted once", 1, 2, QRect(20, 20, 40, 40) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QImage image = white(100, 100);
        image.setDevicePixelRatio(row.ratio);
        QPainter painter(&image);
        painter.scale(row.scale, row.scale);
        ShadowLayer::draw(painter, QRectF(10, 10, 20, 20), ShadowStyle { 4, 0, 0.28 },
            [](QPainter& p) { p.fillRect(QRectF(10, 10, 20, 20), Qt::red); });
        painter.end();

        const QRect& sq = row.deviceSquare;
        EXPECT_EQ(image.pixel(sq.center()), qRgb(255, 0, 0));
        for (int dy = 1; dy <= 4; ++dy) {
            SCOPED_TRACE(dy);
            EXPECT_NEAR(qRed(image.pixel(sq.center().x(), sq.bottom() + dy)), shaded, 1);
        }
        EXPECT_EQ(image.pixel(sq.center().x(), sq.bottom() + 5), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(sq.center().x(), sq.top() - 1), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(sq.right() + 1, sq.center().y()), qRgb(255, 255, 255));
    }
}

TEST(ShadowLayer, OverlappingPartsCastOneShadow)
{
    QImage image = white(120, 120);
    QPainter painter(&image);
    ShadowLayer::draw(painter, QRectF(10, 10, 40, 30), ShadowStyle { 50, 0, 0.28 }, [](QPainter& p) {
        p.fillRect(QRectF(10, 10, 30, 30), Qt::blue);
        p.fillRect(QRectF(20, 10, 30, 30), Qt::green);
    });
    painter.end();
    // Under the overlap the shadow is as dark as under one part, not darkened twice.
    EXPECT_NEAR(qRed(image.pixel(25, 65)), shaded, 1);
    EXPECT_NEAR(qRed(image.pixel(15, 65)), shaded, 1);
    EXPECT_NEAR(qRed(image.pixel(45, 65)), shaded, 1);
}

TEST(ShadowLayer, BlurSpreadsSymmetricallyAndKeepsItsStrength)
{
    QImage image = white(200, 200);
    QPainter painter(&image);
    // Far below its content, so the whole shadow is visible.
    ShadowLayer::draw(painter, QRectF(70, 10, 60, 60), ShadowStyle { 100, 8, 0.28 },
        [](QPainter& p) { p.fillRect(QRectF(70, 10, 60, 60), Qt::black); });
    painter.end();
    // The middle of a 60-px square is fully shadowed; its edges half; well outside, nothing.
    EXPECT_NEAR(qRed(image.pixel(100, 140)), shaded, 2);
    EXPECT_NEAR(qRed(image.pixel(70, 140)), 255 - (255 - shaded) / 2, 6);
    EXPECT_NEAR(qRed(image.pixel(129, 140)), qRed(image.pixel(70, 140)), 2);
    EXPECT_EQ(qRed(image.pixel(55, 140)), 255);
    EXPECT_EQ(qRed(image.pixel(100, 186)), 255);
    EXPECT_LT(qRed(image.pixel(100, 172)), 255) << "the blur reaches below the square's shadow";
    // Smooth everywhere, across the pieces it is composited in.
    for (int y = 100; y < 190; ++y) {
        for (int x = 51; x < 150; ++x) {
            ASSERT_LE(std::abs(qRed(image.pixel(x, y)) - qRed(image.pixel(x - 1, y))), 8) << x << "," << y;
            ASSERT_LE(std::abs(qRed(image.pixel(x, y)) - qRed(image.pixel(x, y - 1))), 8) << x << "," << y;
        }
    }
}

TEST(ShadowLayer, NothingCarriesOverFromOneShadowToTheNext)
{
    const auto smallSquare = [] {
        QImage image = white(120, 120);
        QPainter painter(&image);
        ShadowLayer::draw(painter, QRectF(80, 80, 10, 10), ShadowStyle { 4, 8, 0.5 },
            [](QPainter& p) { p.fillRect(QRectF(80, 80, 10, 10), Qt::black); });
        return image;
    };
    // Drawn first on a thread of its own, whose buffers have never held another shadow.
    QImage alone;
    std::thread([&] { alone = smallSquare(); }).join();

    QImage big = white(120, 120);
    {
        QPainter painter(&big);
        painter.setClipRect(QRect(30, 30, 60, 60)); // so the big shadow's pieces are dark throughout
        ShadowLayer::draw(painter, QRectF(10, 10, 90, 90), ShadowStyle { 4, 8, 0.5 },
            [](QPainter& p) { p.fillRect(QRectF(10, 10, 90, 90), Qt::black); });
    }
    EXPECT_EQ(smallSquare(), alone);
}

TEST(ShadowLayer, PaintsOnlyInsideTheClip)
{
    QImage image = white(100, 100);
    QPainter painter(&image);
    painter.setClipRect(QRect(0, 0, 100, 35));
    ShadowLayer::draw(painter, QRectF(10, 10, 20, 20), ShadowStyle { 10, 2, 0.28 },
        [](QPainter& p) { p.fillRect(QRectF(10, 10, 20, 20), Qt::red); });
    painter.end();
    EXPECT_LT(qRed(image.pixel(20, 33)), 255);
    for (int y = 35; y < 100; ++y)
        ASSERT_EQ(image.pixel(20, y), qRgb(255, 255, 255)) << y;
}

} // namespace
