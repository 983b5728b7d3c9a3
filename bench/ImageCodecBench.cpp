// PNG encoding of screen-sized images, the work behind every copy and save. Throughput is given
// in raw RGBA bytes per second, so the two sizes compare directly.
#include "KivKit/ImageCodec.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

// Something that looks like a desktop application: a gradient title area, flat side and content
// panels, rows of short dark strokes standing in for text, a few buttons and a photo-ish tile.
QImage screenshotLike(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xF4, 0xF5, 0xF7));
    QPainter painter(&image);
    const double unit = height / 1080.0;

    QLinearGradient title(0, 0, width, 0);
    title.setColorAt(0, QColor(0x2B, 0x3A, 0x67));
    title.setColorAt(1, QColor(0x49, 0x6A, 0xC1));
    painter.fillRect(QRectF(0, 0, width, 56 * unit), title);
    painter.fillRect(QRectF(0, 56 * unit, 280 * unit, height), QColor(0xE3, 0xE6, 0xEC));
    painter.fillRect(QRectF(300 * unit, 80 * unit, width - 320 * unit, height - 100 * unit), Qt::white);

    QRandomGenerator random(1234);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const auto textRows = [&](double left, double top, double right, double bottom, QColor ink) {
        painter.setPen(QPen(ink, 2.2 * unit, Qt::SolidLine, Qt::RoundCap));
        for (double y = top; y < bottom; y += 26 * unit) {
            double x = left;
            const double lineEnd = right - random.bounded(200) * unit;
            while (x < lineEnd) {
                // A "word": a few strokes of letter height with small gaps.
                const int letters = 2 + random.bounded(8);
                for (int i = 0; i < letters && x < lineEnd; ++i) {
                    const double h = (random.bounded(2) ? 11 : 15) * unit;
                    painter.drawLine(
                        QPointF(x, y + 15 * unit), QPointF(x + random.bounded(4) * unit, y + 15 * unit - h));
                    x += 8 * unit;
                }
                x += 9 * unit;
            }
        }
    };
    textRows(20 * unit, 80 * unit, 260 * unit, height - 20 * unit, QColor(0x33, 0x3A, 0x48));
    textRows(330 * unit, 120 * unit, width - 420 * unit, height - 60 * unit, QColor(0x1C, 0x22, 0x38));

    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        painter.setBrush(i % 2 ? QColor(0xFF, 0x6B, 0x3D) : QColor(0x3D, 0x7B, 0xFF));
        painter.drawRoundedRect(
            QRectF(width - 380 * unit, (120 + i * 60) * unit, 340 * unit, 40 * unit), 8 * unit, 8 * unit);
    }
    // A small photo-like tile: smooth noise that PNG cannot squeeze much.
    const QRect tile(int(width - 380 * unit), int(520 * unit), int(340 * unit), int(220 * unit));
    for (int y = tile.top(); y <= tile.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = tile.left(); x <= tile.right(); ++x)
            row[x] = qRgb((x * 3 + random.bounded(24)) & 0xFF, (y * 2 + random.bounded(24)) & 0xFF,
                140 + random.bounded(40));
    }
    painter.end();
    return image;
}

void pngEncoding(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const QImage image = screenshotLike(width, height);
    qint64 encodedBytes = 0;
    for (auto _ : state) {
        const std::optional<QByteArray> png = ImageCodec::pngData(image, 144);
        if (!png) {
            state.SkipWithError("PNG encoding failed");
            return;
        }
        encodedBytes = png->size();
        benchmark::DoNotOptimize(png->constData());
    }
    state.SetBytesProcessed(state.iterations() * qint64(width) * height * 4);
    state.counters["png_KB"] = double(encodedBytes) / 1024.0;
}

} // namespace

BENCHMARK(pngEncoding)
    ->Args({ 1920, 1080 })
    ->Args({ 3840, 2160 })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
