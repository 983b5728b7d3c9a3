// The steps recorder's costs: the main-thread part of adding a step while recording (the draft is
// written on its own queue), and the four exports of 20 steps of 1920 × 1080.
#include "BenchImages.h"
#include "KivKit/Image/ImageCodec.h"
#include "KivKit/Runtime/KitClock.h"
#include "KivPlus/Steps/StepsExport.h"
#include "KivPlus/Steps/StepsRecorder.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace StepsBenchLocal {

// The index reaches only the window title, so each shot asks for the same 1920 × 1080 picture. At
// scale 1 the rectangle has the same numbers as the pixel size.
ShotPtr screenShot(int index)
{
    ShotContext context;
    context.appName = QStringLiteral("Files");
    context.windowTitle = QStringLiteral("Downloads %1").arg(index);
    return std::make_shared<Shot>(BenchImages::uiLike(1920, 1080, QImage::Format_ARGB32_Premultiplied), 1.0,
        QDateTime::currentDateTime(), context, QRectF(0, 0, 1920, 1080));
}

// The click points move right by 40 a step, from x = 200 to 200 + 40 * 19 = 960, so all of them
// lie inside the 1920 wide shot.
StepSnapshots twentySteps()
{
    StepSnapshots steps;
    for (int i = 0; i < 20; ++i)
        steps.append(
            { screenShot(i), QPointF(200 + 40 * i, 300), QStringLiteral("Files › Downloads %1").arg(i) });
    return steps;
}

// One shot is drawn before the loop and its pointer is added again on each pass, so the time holds
// the adding and not the drawing of a picture.
void AddStepWhileRecording(benchmark::State& state)
{
    QTemporaryDir data;
    StepsRecorder::Services services;
    services.showHUD = true;
    StepsRecorder recorder(data.path() + QStringLiteral("/StepsDraft"), KitClock::system(), services);
    recorder.start();
    const ShotPtr shot = screenShot(0);
    for (auto _ : state) {
        recorder.addStep(shot, true);
        // The size check, the flush and the emptying stay out of the measured time. A timed add
        // therefore starts with fewer than 40 steps in the list.
        state.PauseTiming();
        // A recording is rarely longer than this; start again from an empty list.
        if (recorder.steps().size() >= 40) {
            recorder.flushDraft();
            recorder.setSteps({});
        }
        state.ResumeTiming();
    }
    recorder.stop();
    // The draft lives under the temporary folder, which is deleted on return, so it is flushed
    // while the folder still exists.
    recorder.flushDraft();
}
BENCHMARK(AddStepWhileRecording)->Unit(benchmark::kMillisecond)->UseRealTime();

// The steps are built before the loop, so only the export is timed. Each pass is given the same
// file path.
void ExportHtml(benchmark::State& state)
{
    const StepSnapshots steps = twentySteps();
    QTemporaryDir out;
    for (auto _ : state)
        benchmark::DoNotOptimize(StepsExport::html(steps, out.filePath(QStringLiteral("steps.html")), true));
}
BENCHMARK(ExportHtml)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void ExportPdf(benchmark::State& state)
{
    const StepSnapshots steps = twentySteps();
    QTemporaryDir out;
    for (auto _ : state)
        benchmark::DoNotOptimize(StepsExport::pdf(steps, out.filePath(QStringLiteral("steps.pdf")), true));
}
BENCHMARK(ExportPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void ExportMarkdown(benchmark::State& state)
{
    const StepSnapshots steps = twentySteps();
    QTemporaryDir out;
    int round = 0;
    // Each pass gets a new name (0, 1, 2), so none meets the output of the one before.
    for (auto _ : state)
        benchmark::DoNotOptimize(StepsExport::markdown(steps, out.filePath(QString::number(round++)), true));
}
BENCHMARK(ExportMarkdown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The long image as the window writes it: drawn, encoded as PNG and written.
void ExportLongImage(benchmark::State& state)
{
    const StepSnapshots steps = twentySteps();
    QTemporaryDir out;
    for (auto _ : state) {
        const std::optional<QImage> image = StepsExport::longImage(steps);
        // Without an image the encoding is skipped, and that pass times the drawing attempt alone.
        const std::optional<QByteArray> png = image ? ImageCodec::pngData(*image, 72) : std::nullopt;
        benchmark::DoNotOptimize(png);
    }
}
BENCHMARK(ExportLongImage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace StepsBenchLocal
