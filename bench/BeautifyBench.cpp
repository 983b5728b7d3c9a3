// Beautify's render as the side panel runs it, at scale 2 with the default settings (gradient,
// 64-pt padding, 12-pt corners, medium shadow): a 2880 × 1800 shot (target: under 60 ms) and a
// 3840 × 2160 shot (target: under 100 ms).
#include "BenchImages.h"
#include "KivPlus/Beautify/BeautifyRenderer.h"

#include <benchmark/benchmark.h>

namespace {

void BM_BeautifyRender(benchmark::State& state)
{
    const QImage shot = BenchImages::uiLike(int(state.range(0)), int(state.range(1)), QImage::Format_RGB32);
    BeautifySettings settings;
    settings.shadow = 2;
    for (auto _ : state) {
        const auto result = BeautifyRenderer::render(shot, false, settings, 2);
        if (!result)
            state.SkipWithError("no render");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_BeautifyRender)
    ->Args({ 2880, 1800 })
    ->Args({ 3840, 2160 })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

} // namespace
