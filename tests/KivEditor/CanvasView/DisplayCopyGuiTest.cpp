// A huge shot shown much smaller than its pixels is drawn from a copy at the shown scale: on the
// canvas it must show the shot's own colours at every zoom, and never a copy of another image or
// another scale.
#include "KivEditor/CanvasView/DisplayCopy.h"

#include "Platform/MainQueue.h"
#include "tests/KivEditor/support/CanvasHarness.h"

#include <QApplication>
#include <QPainter>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int columns = 4;
constexpr int rows = 3;

// 6000 × 4002 pixels in 4 × 3 flat blocks of distinct colours, but for one block of single-pixel
// black and white squares: averaged it is grey, picked pixel by pixel it is black or white.
QImage blocks()
{
    QImage image(6000, 4002, QImage::Format_RGB32);
    QPainter painter(&image);
    const int w = image.width() / columns, h = image.height() / rows;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            painter.fillRect(c * w, r * h, w, h, QColor::fromHsv((r * columns + c) * 30, 200, 220));
    }
    painter.end();
    for (int y = h; y < 2 * h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = w; x < 2 * w; ++x)
            line[x] = (x + y) % 2 ? 0xffffffffu : 0xff000000u;
    }
    return image;
}

bool isCheckerBlock(int column, int row)
{
    return column == 1 && row == 1;
}

// The copies being made are finished and handed to the canvas.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        GlobalQueue::pool().waitForDone(10000);
        QApplication::processEvents();
    }
}

int channelGap(QRgb a, QRgb b)
{
    return std::max(
        { std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
}

// Each block's middle in sight shows the block's colour; the checker block (always in sight)
// shows grey.
void expectBlockColours(CanvasHarness& h)
{
    const QImage& base = h.document->base();
    const QImage shown = h.grab();
    const double ratio = shown.devicePixelRatio();
    const int w = base.width() / columns, h2 = base.height() / rows;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            SCOPED_TRACE(testing::Message() << "block " << c << "," << r);
            const QPointF middle((c + 0.5) * w, (r + 0.5) * h2);
            const QPointF at = h.view(middle) * ratio;
            if (!shown.rect().contains(at.toPoint())) {
                EXPECT_FALSE(isCheckerBlock(c, r));
                continue;
            }
            const QRgb pixel = shown.pixel(int(at.x()), int(at.y()));
            if (isCheckerBlock(c, r)) {
                EXPECT_NEAR(qGray(pixel), 128, 30);
            } else {
                EXPECT_LE(channelGap(pixel, base.pixel(middle.toPoint())), 2);
            }
        }
    }
}

} // namespace

TEST(DisplayCopyGui, AHugeShotShowsItsColoursAtEveryZoomAndItsOwnPixelsZoomedIn)
{
    CanvasHarness h(blocks(), QSize(800, 600));
    settle();
    {
        SCOPED_TRACE("fitted");
        expectBlockColours(h);
        // The copy lies where the shot lies: two device pixels inside each corner show the corner
        // block's colour.
        const QImage shown = h.grab();
        const QImage& base = h.document->base();
        const QRect device = QRectF(h.canvas->imageRectInView().topLeft() * shown.devicePixelRatio(),
            h.canvas->imageRectInView().size() * shown.devicePixelRatio())
                                 .toAlignedRect();
        const int right = base.width() - 30, bottom = base.height() - 30;
        const QPoint corners[][2] = { { device.topLeft() + QPoint(2, 2), QPoint(30, 30) },
            { device.topRight() + QPoint(-2, 2), QPoint(right, 30) },
            { device.bottomLeft() + QPoint(2, -2), QPoint(30, bottom) },
            { device.bottomRight() + QPoint(-2, -2), QPoint(right, bottom) } };
        for (const auto& [at, source] : corners) {
            SCOPED_TRACE(testing::Message() << "corner " << source.x() << "," << source.y());
            EXPECT_LE(channelGap(shown.pixel(at), base.pixel(source)), 2);
        }
    }
    for (const double zoom : { 0.5, 0.05, 0.3 }) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        h.zoomTo(zoom);
        settle();
        expectBlockColours(h);
    }
    // At actual size every pixel of the checker is the shot's own.
    h.zoomTo(1);
    settle();
    const QImage shown = h.grab();
    const QImage& base = h.document->base();
    // A corner of the checker block near the middle of the view.
    const QPoint corner(2900, 1900);
    const QPoint origin = (h.view(corner) * shown.devicePixelRatio()).toPoint();
    ASSERT_TRUE(shown.rect().contains(QRect(origin, QSize(64, 64))));
    int wrong = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x)
            wrong += shown.pixel(origin + QPoint(x, y)) != base.pixel(corner + QPoint(x, y));
    }
    EXPECT_EQ(wrong, 0);
}

// A copy belongs to one image: after a turn the canvas shows the turned shot, not the copy of the
// shot as it was, though both have the same size of pixels and the same zoom would fit either.
TEST(DisplayCopyGui, AChangedShotIsNotShownFromTheCopyOfTheOldOne)
{
    QImage square(4200, 4200, QImage::Format_RGB32);
    square.fill(Qt::white);
    {
        QPainter painter(&square);
        painter.fillRect(0, 0, 2100, 2100, Qt::red);
    }
    CanvasHarness h(square, QSize(700, 700));
    settle();
    const auto shownAt = [&](QPointF image) {
        const QImage shown = h.grab();
        const QPointF at = h.view(image) * shown.devicePixelRatio();
        return shown.pixel(int(at.x()), int(at.y()));
    };
    ASSERT_EQ(shownAt(QPointF(1050, 1050)), QColor(Qt::red).rgb());
    h.document->rotate90(true);
    settle();
    // Turned clockwise, the red quarter is now the top right one.
    EXPECT_EQ(shownAt(QPointF(3150, 1050)), QColor(Qt::red).rgb());
    EXPECT_EQ(shownAt(QPointF(1050, 1050)), QColor(Qt::white).rgb());
}

TEST(DisplayCopy, AveragesWhatEachPixelCoversAndKeepsTheDeviceRatio)
{
    QImage checker(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < checker.height(); ++y) {
        for (int x = 0; x < checker.width(); ++x)
            checker.setPixel(x, y, (x + y) % 2 ? 0xffffffffu : 0xff000000u);
    }
    const QImage copy = DisplayCopy::make(checker, 0.25, 2);
    EXPECT_EQ(copy.size(), QSize(100, 75));
    EXPECT_EQ(copy.devicePixelRatio(), 2);
    int far = 0;
    for (int y = 0; y < copy.height(); ++y) {
        for (int x = 0; x < copy.width(); ++x)
            far += std::abs(qGray(copy.pixel(x, y)) - 128) > 8;
    }
    EXPECT_EQ(far, 0);
}

// A see-through pixel brings no colour into the mean, whatever colour it keeps under its zero
// alpha: half red and half clear green is a half-covered red, not a yellow.
TEST(DisplayCopy, SeeThroughPixelsWeighNothingInTheColour)
{
    QImage image(400, 300, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, x % 2 ? qRgba(255, 0, 0, 255) : qRgba(0, 255, 0, 0));
    }
    const QImage copy = DisplayCopy::make(image, 0.5, 1);
    ASSERT_EQ(copy.size(), QSize(200, 150));
    const QColor mean = copy.pixelColor(100, 75);
    EXPECT_EQ(mean.red(), 255);
    EXPECT_EQ(mean.green(), 0);
    EXPECT_NEAR(mean.alpha(), 128, 1);
}
