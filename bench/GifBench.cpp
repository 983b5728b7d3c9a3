// Saving a wipe before/after GIF of a 1200 × 750 shot: 32 frames drawn, reduced to GIF colours
// and encoded (target: under 1 s).
#include "BenchImages.h"
#include "KivPlus/GIF/GifEncoder.h"
#include "KivPlus/GIF/GifFrames.h"

#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

void BM_GifWipeSave(benchmark::State& state)
{
    const QImage before = BenchImages::uiLike(1200, 750, QImage::Format_ARGB32_Premultiplied);
    QImage after = before.copy();
    {
        // The inner block ends the painter before the timed loop reads the image; only the second
        // picture gets the red ellipse and line, so the two differ.
        QPainter painter(&after);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0xFF, 0x3B, 0x30), 8));
        painter.drawEllipse(QRectF(300, 200, 400, 260));
        painter.drawLine(QPointF(100, 600), QPointF(280, 330));
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Fitting the pair is inside the timed loop, so its cost counts towards the save along
        // with drawing and encoding.
        const auto pair = GifFrames::fitPair(before, after);
        const auto data
            = GifEncoder::encode(GifFrames::frames(pair->first, pair->second, GifStyle::wipe, 1.2));
        // A failed encode gives 0, and the counter reports the last iteration's size, not a sum.
        bytes = data ? static_cast<std::size_t>(data->size()) : 0;
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GifWipeSave)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
