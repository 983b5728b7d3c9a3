// The screen inspector and the pins at 3840 × 2160: the pixel copy of a frozen screen, a
// same-colour fill of 2.5 M pixels, one pointer move (spans, loupe and readout texts) and one pin
// zoom step.
#include "KivFloat/EdgeFinder.h"
#include "KivFloat/InspectorView/ColorHUDTexts.h"
#include "KivFloat/InspectorView/InspectorState.h"
#include "KivFloat/PinWindow/PinWindow.h"
#include "KivFloat/PixelBuffer.h"
#include "KivFloat/Readouts.h"

#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

// Panels, rows of short strokes for text and a large flat area of 1600 × 1562 = 2.5 M pixels.
QImage frozenScreen()
{
    QImage image(3840, 2160, QImage::Format_RGB32);
    image.fill(QColor(0xF4, 0xF5, 0xF7));
    QPainter p(&image);
    p.fillRect(QRect(0, 0, 3840, 112), QColor(0x2B, 0x3A, 0x67));
    p.fillRect(QRect(0, 112, 560, 2048), QColor(0xE3, 0xE6, 0xEC));
    p.fillRect(QRect(2200, 400, 1600, 1562), Qt::white);
    QRandomGenerator random(7);
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 4));
    for (int y = 200; y < 2100; y += 52)
        for (int x = 620; x < 2100; x += 30 + random.bounded(40))
            p.drawLine(x, y, x + 14 + random.bounded(30), y);
    return image;
}

const QImage& screen()
{
    static const QImage image = frozenScreen();
    return image;
}

void BM_PixelBufferFromFrozenImage(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PixelBuffer::fromImage(screen()));
}
BENCHMARK(BM_PixelBufferFromFrozenImage)->Unit(benchmark::kMillisecond);

void BM_SameColourFill2500k(benchmark::State& state)
{
    const std::optional<PixelBuffer> buffer = PixelBuffer::fromImage(screen());
    for (auto _ : state)
        benchmark::DoNotOptimize(EdgeFinder::sameColorRect(*buffer, 3000, 1200, 8, 2'500'000));
}
BENCHMARK(BM_SameColourFill2500k)->Unit(benchmark::kMillisecond);

// What one pointer move costs apart from painting: live spans, the loupe crop and the readout texts.
void BM_PointerMove(benchmark::State& state)
{
    InspectorState inspector(screen(), QSizeF(1920, 1080));
    int i = 0;
    for (auto _ : state) {
        const QPointF at(400 + (i % 900), 300 + (i % 500));
        ++i;
        inspector.updatePointer(at, false);
        const QPoint pixel = inspector.pixel(at);
        benchmark::DoNotOptimize(loupeImage(screen(), pixel.x(), pixel.y()));
        benchmark::DoNotOptimize(ColorHUDTexts::of(
            inspector.buffer->color(pixel.x(), pixel.y()), RGBColor::black(), QPointF(pixel), 2));
    }
}
BENCHMARK(BM_PointerMove)->Unit(benchmark::kMicrosecond);

void BM_PinZoomStep(benchmark::State& state)
{
    const QImage image = screen().copy(0, 0, 1920, 1080);
    PinWindow pin(image, 1, 2, PinWindow::Environment {});
    pin.showIn(QRectF(0, 0, 1920, 1080));
    double dy = 1;
    for (auto _ : state) {
        pin.setZoom(PinWindow::wheelZoom(pin.zoom(), dy, false), QPointF(600, 400));
        if (pin.zoom() >= 2 || pin.zoom() <= 0.2)
            dy = -dy;
        pin.repaint();
    }
}
BENCHMARK(BM_PinZoomStep)->Unit(benchmark::kMicrosecond);

} // namespace
