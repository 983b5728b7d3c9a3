// Store images of 1179 × 2556 shots in a trio of phones with a headline: the live preview from
// shots reduced to 500 pixels wide (target: under 30 ms) and the full-size export, 4452 × 3402
// (target: under 300 ms).
#include "BenchImages.h"
#include "KivPlus/Frames/FrameRenderer.h"

#include <benchmark/benchmark.h>

namespace {

FrameSettings trioWithHeadline()
{
    FrameSettings settings;
    settings.layout = FrameLayout::trio;
    settings.title = QStringLiteral("Everything you captured, in one place");
    settings.gradient = 2;
    return settings;
}

void BM_FramesCompose(benchmark::State& state)
{
    const bool preview = state.range(0) == 1;
    QImage shot = BenchImages::uiLike(1179, 2556);
    if (preview)
        shot = shot.scaledToWidth(500, Qt::SmoothTransformation);
    const QList<QImage> shots { shot, BenchImages::uiLike(1179, 2556).mirrored(true, false) };
    const QList<QImage> used = preview ? QList<QImage> { shot, shots[1].scaledToWidth(500) } : shots;
    for (auto _ : state)
        benchmark::DoNotOptimize(FrameRenderer::compose(used, trioWithHeadline(), std::nullopt, 1));
}
BENCHMARK(BM_FramesCompose)
    ->ArgName("preview")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

} // namespace
