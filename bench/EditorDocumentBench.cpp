// The editor document's hot paths on a 3840 × 2160 shot with 200 annotations and a full history:
// undo and redo, a recorded edit with its trim, style edits, crop, rotate, resize, and the
// package write (with its main-thread snapshot) and read.
#include "KivEditor/EditorDocument.h"

#include "KivKit/Image/ImageCodec.h"

#include "BenchImages.h"

#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <random>

namespace {

// 200 annotations of every kind and a full 200-step history.
EditorDocumentPtr fullDocument()
{
    auto shot
        = std::make_shared<Shot>(BenchImages::uiLike(3840, 2160, QImage::Format_ARGB32_Premultiplied), 2.0);
    // A fixed seed gives repeated runs of one build the same annotations, so their timings can be
    // compared.
    std::mt19937 random(1);
    QList<Annotation> annotations;
    const auto kinds = allCases<AnnotationKind>();
    for (int i = 0; i < 200; ++i) {
        // The index wraps one short of the list, so the last kind is left out: with n kinds, i = n
        // - 1 starts again at kind 0.
        Annotation a(kinds[i % (kinds.size() - 1)]);
        a.points = { QPointF(random() % 3840, random() % 2160), QPointF(random() % 3840, random() % 2160) };
        // The largest corner is 3799 + 40 = 3839 by 2099 + 30 = 2129, so each rectangle stays
        // inside the shot.
        a.rect = QRectF(random() % 3800, random() % 2100, 40, 30);
        a.text = QStringLiteral("Chú thích số %1").arg(i);
        annotations.append(a);
    }
    auto document = EditorDocument::create(shot, annotations);
    // One recorded move per annotation fills the history, which BM_RecordedEditWithTrim relies on
    // and checks.
    for (int i = 0; i < 200; ++i) {
        Annotation a = document->annotations()[i % 200];
        a.move(1, 0);
        document->updateAnnotation(a);
    }
    return document;
}

// One iteration is an undo and a redo.
void BM_UndoRedo(benchmark::State& state)
{
    auto document = fullDocument();
    for (auto _ : state) {
        // The pair ends where it began, so the history keeps its depth however many iterations
        // run.
        document->undo();
        document->redo();
    }
}
BENCHMARK(BM_UndoRedo)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RecordedEditWithTrim(benchmark::State& state)
{
    auto document = fullDocument();
    int i = 0;
    for (auto _ : state) {
        // Walks round the annotations, the 201st edit returning to index 0. Taking the copy is
        // part of the timed work.
        Annotation a = document->annotations()[i++ % 200];
        a.move(1, 1);
        document->updateAnnotation(a);
    }
    // Still 200 steps after more edits on a full history means that old steps were dropped as new
    // ones came in. Any other size voids the timing.
    if (document->undoStack().size() != 200)
        state.SkipWithError("history not full");
}
BENCHMARK(BM_RecordedEditWithTrim)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_StyleEditsMemory(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto document = fullDocument();
        malloc_trim(0);
        // Counts the bytes of heap blocks in use. Large blocks that malloc maps separately are not
        // in this figure.
        const size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        for (int i = 0; i < 200; ++i) {
            Annotation a = document->annotations()[i];
            a.width += 1;
            document->updateAnnotation(a);
        }
        state.PauseTiming();
        // The net change over the 200 edits. Both values become double before the subtraction
        // because an unsigned difference would wrap if memory shrank. Each iteration overwrites
        // the counter, so the last one is reported.
        state.counters["added_kB"] = (double(mallinfo2().uordblks) - double(before)) / 1024.0;
        state.ResumeTiming();
    }
}
// The count is fixed because the untimed setup builds a whole document per iteration.
BENCHMARK(BM_StyleEditsMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Crop(benchmark::State& state)
{
    auto document = fullDocument();
    for (auto _ : state) {
        document->crop(QRectF(100, 100, 3000, 1800));
        state.PauseTiming();
        // Untimed, and needed so that the next crop starts from the full shot instead of the 3000
        // × 1800 result.
        document->undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Crop)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Rotate90(benchmark::State& state)
{
    auto document = fullDocument();
    // Nothing is undone here: each turn works on the previous result, so the picture alternates
    // between 3840 × 2160 and 2160 × 3840.
    for (auto _ : state)
        document->rotate90(true);
}
BENCHMARK(BM_Rotate90)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ResizeImage(benchmark::State& state)
{
    auto document = fullDocument();
    for (auto _ : state) {
        // Both sides shrink to 0.75 of the shot, which keeps its proportions. The untimed undo
        // restores the full size for the next pass.
        document->resizeImage(2880, 1620);
        state.PauseTiming();
        document->undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ResizeImage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SaveSnapshot(benchmark::State& state)
{
    auto document = fullDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(document->makeSaveSnapshot());
}
BENCHMARK(BM_SaveSnapshot)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_BasePNGEncode(benchmark::State& state)
{
    // The same picture as the base of fullDocument, so this time can be set beside
    // BM_WritePackage.
    const QImage image = BenchImages::uiLike(3840, 2160, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageCodec::pngData(image, 144));
}
BENCHMARK(BM_BasePNGEncode)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_WritePackage(benchmark::State& state)
{
    auto document = fullDocument();
    QTemporaryDir folder;
    // Taken once outside the loop, so only the writing is timed; BM_SaveSnapshot measures this
    // part.
    const auto snapshot = document->makeSaveSnapshot();
    for (auto _ : state) {
        // A result that tests true means failure. Every pass uses the same path, so passes after
        // the first meet an existing package.
        if (EditorDocument::writePackage(snapshot, folder.filePath(QStringLiteral("bench.vantle"))))
            state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_WritePackage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ReadPackage(benchmark::State& state)
{
    auto document = fullDocument();
    // Deletes its folder when destroyed, so it must outlive the reads below.
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("bench.vantle"));
    if (EditorDocument::writePackage(document->makeSaveSnapshot(), package)) {
        state.SkipWithError("write failed");
        return;
    }
    for (auto _ : state) {
        auto result = EditorDocument::readPackage(package);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ReadPackage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
