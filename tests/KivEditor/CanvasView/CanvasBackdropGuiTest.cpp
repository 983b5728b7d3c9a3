/*
 * Paints the canvas backgrounds into an image and checks them pixel by pixel against a rule worked
 * out anew in the test. The image starts in a colour that none of the patterns uses, so painting
 * outside the allowed area shows as clearly as a wrong square. Expected colours are computed at
 * the logical centre of each device pixel, which lets the same checks run at single and double
 * density.
 */
#include "KivEditor/CanvasView/CanvasBackdrop.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QColor untouched(255, 0, 255);
const QColor backdrop(30, 30, 34);
const QColor pattern(90, 90, 96);

QImage canvas(QSize logical, double dpr)
{
    // The size is in device pixels, so 200 by 150 at a ratio of 2 makes an image of 400 by 300.
    // Setting the ratio before a painter opens on it lets the drawing code work in logical units.
    QImage image(
        int(logical.width() * dpr), int(logical.height() * dpr), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(untouched);
    return image;
}

// Logical coordinate of a device pixel's centre.
double logical(int device, double dpr)
{
    // At a ratio of 2, device pixels 0 and 1 have their centres at 0.25 and 0.75. The rects have
    // whole-number edges, so no centre lies on an edge and inside or outside is never in doubt.
    return (device + 0.5) / dpr;
}

struct Case {
    const char* name;
    double dpr;
    QRectF dirty;
};

// The rects off the grid have edges that are multiples of neither 12 nor 20. A pattern that
// started at the dirty corner would pass for the whole view and fail for these.
const Case cases[] = {
    { "whole view", 1, QRectF(0, 0, 200, 150) },
    { "a band off the grid", 1, QRectF(37, 13, 101, 77) },
    { "double density", 2, QRectF(0, 0, 200, 150) },
    { "double density off the grid", 2, QRectF(5, 29, 150, 61) },
};

TEST(CanvasBackdrop, TheLightCheckerboardFollowsTheViewGridInsideTheDirtyRectOnly)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = canvas(QSize(200, 150), c.dpr);
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter painter(&image);
            CanvasBackdrop::drawPattern(painter, c.dirty, false, backdrop, pattern);
        }
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QPointF at(logical(x, c.dpr), logical(y, c.dpr));
                QColor want = untouched;
                if (c.dirty.contains(at)) {
                    // Squares are 12 wide and counted from the view's origin. At (48.5, 13.5) the
                    // sum is 4 + 1 = 5, so backdrop is expected; counted from a dirty corner at
                    // (37, 13) it would be 0 and give the pattern colour.
                    const bool square
                        = (qint64(std::floor(at.x() / 12)) + qint64(std::floor(at.y() / 12))) % 2 == 0;
                    want = square ? pattern : backdrop;
                }
                ASSERT_EQ(image.pixel(x, y), want.rgba()) << x << "," << y;
            }
        }
    }
}

TEST(CanvasBackdrop, TheDarkDotGridHasOneDotPerCellAtItsCentre)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = canvas(QSize(200, 150), c.dpr);
        {
            QPainter painter(&image);
            CanvasBackdrop::drawPattern(painter, c.dirty, true, backdrop, pattern);
        }
        int dots = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QPointF at(logical(x, c.dpr), logical(y, c.dpr));
                const QRgb got = image.pixel(x, y);
                if (!c.dirty.contains(at)) {
                    ASSERT_EQ(got, untouched.rgba()) << x << "," << y;
                    continue;
                }
                if (got == backdrop.rgba())
                    continue;
                // Inside the dirty rect a pixel is exactly one of the two colours, so a dot with
                // blended, antialiased edges would fail here.
                ASSERT_EQ(got, pattern.rgba()) << x << "," << y;
                // A dot sits within a point of 10, 30, 50… on both axes.
                ASSERT_LE(std::abs(std::fmod(at.x(), 20) - 10), 1.0) << x << "," << y;
                ASSERT_LE(std::abs(std::fmod(at.y(), 20) - 10), 1.0) << x << "," << y;
                ++dots;
            }
        }
        int centres = 0;
        // Only centres at least 1 inside the dirty rect are counted, since a dot nearer the edge
        // may be cut. The whole view has 10 by 7 = 70 of them, which asks for at least 70 dot
        // pixels at single density and 280 at double.
        for (double y = 10; y < 150; y += 20)
            for (double x = 10; x < 200; x += 20)
                centres += c.dirty.adjusted(1, 1, -1, -1).contains(QPointF(x, y)) ? 1 : 0;
        EXPECT_GE(dots, int(centres * c.dpr * c.dpr));
    }
}

TEST(CanvasBackdrop, TheTransparencyCheckerStartsAtTheImageCorner)
{
    const QColor light = QColor::fromRgbF(0.92f, 0.92f, 0.92f);
    const QColor dark = QColor::fromRgbF(0.8f, 0.8f, 0.8f);
    struct Placement {
        const char* name;
        double dpr;
        QRectF image;
        QRectF dirty;
    };
    const Placement placements[] = {
        { "image at the origin", 1, QRectF(0, 0, 120, 90), QRectF(0, 0, 200, 150) },
        { "image moved off the grid", 1, QRectF(7, 5, 120, 90), QRectF(0, 0, 200, 150) },
        { "part of the image dirty", 1, QRectF(13, 21, 150, 100), QRectF(40, 30, 50, 70) },
        { "double density", 2, QRectF(3, 9, 100, 80), QRectF(0, 0, 200, 150) },
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.name);
        QImage image = canvas(QSize(200, 150), p.dpr);
        {
            QPainter painter(&image);
            CanvasBackdrop::drawTransparencyChecker(painter, p.image, p.dirty);
        }
        const QRectF covered = p.image.intersected(p.dirty);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QPointF at(logical(x, p.dpr), logical(y, p.dpr));
                QColor want = untouched;
                if (covered.contains(at)) {
                    // Squares are 8 wide and counted from the image's corner. With the image at
                    // (7, 5), the point (8.5, 5.5) is in column 0, row 0 and dark; counted from
                    // the view's origin it would be in column 1 and light.
                    const qint64 column = qint64(std::floor((at.x() - p.image.left()) / 8));
                    const qint64 row = qint64(std::floor((at.y() - p.image.top()) / 8));
                    want = (row + column) % 2 == 0 ? dark : light;
                }
                ASSERT_EQ(image.pixel(x, y), want.rgba()) << x << "," << y;
            }
        }
    }
}

} // namespace
