// Shot templates on a 2880 × 1800 shot at scale 2: the privacy copy with 30 pixelated regions
// (target: under 30 ms) and the bug-report card (target: under 40 ms).
#include "BenchImages.h"
#include "KivPlus/Templates/ShotTemplate.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

void BM_PixelateThirtyRegions(benchmark::State& state)
{
    const Shot shot(BenchImages::uiLike(2880, 1800), 2.0);
    // Text-line sized findings (an email, a phone number, a token) over the whole shot.
    std::mt19937 random(11);
    QList<QRectF> rects;
    for (int i = 0; i < 30; ++i)
        rects.append(QRectF(random() % 2400, random() % 1700, 160 + random() % 320, 36 + random() % 20));
    for (auto _ : state)
        benchmark::DoNotOptimize(ShotTemplate::pixelateRegions(shot, rects));
}
BENCHMARK(BM_PixelateThirtyRegions)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

void BM_BugReportCard(benchmark::State& state)
{
    Shot shot(BenchImages::uiLike(2880, 1800), 2.0);
    shot.context.appName = QStringLiteral("Firefox");
    shot.context.osVersion = QStringLiteral("12.0.0");
    for (auto _ : state)
        benchmark::DoNotOptimize(ShotTemplate::bugReportCard(shot));
}
BENCHMARK(BM_BugReportCard)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

} // namespace
