// The watermark on a 3840 × 2160 export at scale 2: baking a badge (target: under 15 ms) and a
// diagonal repeat (target: under 40 ms), and the canvas preview when its cached image is still
// good (target: under 0.1 ms).
#include "BenchImages.h"
#include "KivEditor/EditorDocument.h"
#include "KivPlus/Watermark/WatermarkPreview.h"
#include "KivPlus/Watermark/WatermarkRenderer.h"
#include "KivPlus/Watermark/WatermarkStore.h"
#include "Platform/UserDefaults.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

WatermarkPreset preset(bool diagonal)
{
    WatermarkPreset p(
        QStringLiteral("Bench"), diagonal ? QStringLiteral("CONFIDENTIAL") : QStringLiteral("Jo Bloggs"));
    p.diagonal = diagonal;
    if (diagonal)
        p.opacity = 0.18;
    return p;
}

void BM_WatermarkBake(benchmark::State& state)
{
    const QImage shot = BenchImages::uiLike(3840, 2160, QImage::Format_ARGB32_Premultiplied);
    const WatermarkPreset chosen = preset(state.range(0) == 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(WatermarkRenderer::bake(shot, chosen, 2));
}
BENCHMARK(BM_WatermarkBake)
    ->ArgName("diagonal")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

void BM_WatermarkPreviewCacheHit(benchmark::State& state)
{
    // The store's settings go to a file of the benchmark's own.
    static QTemporaryDir folder;
    UserDefaults::setStandardFile(folder.filePath(QStringLiteral("defaults.json")));
    WatermarkStore& store = WatermarkStore::shared();
    store.setEnabled(true);
    const auto document = EditorDocument::create(
        std::make_shared<Shot>(BenchImages::uiLike(3840, 2160, QImage::Format_ARGB32_Premultiplied), 2.0));
    if (!WatermarkPreview::forDocument(*document))
        state.SkipWithError("no preview");
    for (auto _ : state)
        benchmark::DoNotOptimize(WatermarkPreview::forDocument(*document));
}
BENCHMARK(BM_WatermarkPreviewCacheHit)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

} // namespace
