// The design comparison of a 2880 × 1800 shot with its design: alignment plus comparison from the
// images (target: under 150 ms), and a threshold change that reuses the working buffers at 20
// differing regions (target: under 40 ms) and at 60 (target: under 300 ms); the report image of
// such a shot with 60 regions, PNG apart (target: under 80 ms).
#include "BenchImages.h"
#include "KivPlus/DesignQA/QAEngine.h"
#include "KivPlus/DesignQA/QAReport.h"

#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

// A shot and its design that differ in `regions` regions: a quarter as many cards moved 6 pixels to
// the right in the shot (two regions each, one per uncovered edge), half as many missing from it.
std::pair<QImage, QImage> shotAndDesign(int regions)
{
    QImage shot = BenchImages::uiLike(2880, 1800);
    QImage design = shot.copy();
    QPainter onShot(&shot);
    QPainter onDesign(&design);
    const int moved = regions / 4;
    const int cards = moved + regions / 2;
    for (int i = 0; i < cards; ++i) {
        const QRect spot(120 + (i % 10) * 270, 100 + (i / 10) * 280, 140, 90);
        const QColor card(40 + 3 * i, 90, 200);
        onDesign.fillRect(spot, card);
        if (i < moved)
            onShot.fillRect(spot.translated(6, 0), card);
    }
    return { shot, design };
}

const QAEngine::Stale never = [] { return false; };

void BM_DesignQAAlignAndCompare(benchmark::State& state)
{
    const auto [shot, design] = shotAndDesign(20);
    for (auto _ : state) {
        const QAEngine::Prepared prepared = QAEngine::prepare(shot, design);
        const auto [dx, dy] = QAEngine::align(shot, design, never, &prepared);
        benchmark::DoNotOptimize(QAEngine::compare(shot, design, &prepared, dx, dy, never, 0.08, 2));
    }
}
BENCHMARK(BM_DesignQAAlignAndCompare)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

void BM_DesignQAThresholdChange(benchmark::State& state)
{
    const auto [shot, design] = shotAndDesign(static_cast<int>(state.range(0)));
    const QAEngine::Prepared prepared = QAEngine::prepare(shot, design);
    std::size_t found = 0;
    for (auto _ : state) {
        const auto result = QAEngine::compare(shot, design, &prepared, 0, 0, never, 0.08, 2);
        found = result ? result->regions.size() : 0;
        benchmark::DoNotOptimize(result);
    }
    state.counters["regions"] = static_cast<double>(found);
}
BENCHMARK(BM_DesignQAThresholdChange)
    ->ArgName("regions")
    ->Arg(20)
    ->Arg(60)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

void BM_DesignQAReportImage(benchmark::State& state)
{
    const auto [shot, design] = shotAndDesign(60);
    const QAEngine::Prepared prepared = QAEngine::prepare(shot, design);
    const auto result = QAEngine::compare(shot, design, &prepared, 0, 0, never, 0.08, 2);
    const std::vector<QAEngine::Region> regions = result ? result->regions : std::vector<QAEngine::Region> {};
    for (auto _ : state)
        benchmark::DoNotOptimize(QAReport::image(shot, regions, QStringLiteral("Checkout"), 2));
    state.counters["regions"] = static_cast<double>(regions.size());
}
BENCHMARK(BM_DesignQAReportImage)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

} // namespace
