// The check before upload when the editor's recognition is cached (200 lines, some of them
// sensitive): from the call to the bar on screen; and the review window opened with 50 hits,
// laid out and painted.
#include "KivEditor/EditorDocument.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivPlus/Sensitive/SensitiveFlow.h"
#include "KivPlus/Sensitive/SensitiveReviewView.h"
#include "KivPlus/Shared/PlusWindow.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace SensitiveBenchLocal {

// Shows a blank white page in a new editor for each benchmark. Its 6000 rows hold all the test
// data: the last recognized line ends at 20 + 28 × 199 + 22 = 5614, the last review hit at 20 +
// 110 × 49 + 22 = 5432.
EditorWindowController* openEditor()
{
    QImage image(1920, 6000, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return EditorWindowController::present(EditorDocument::create(std::make_shared<Shot>(image, 1.0)));
}

QList<RecognizedLine> lines()
{
    QList<RecognizedLine> out;
    for (int i = 0; i < 200; ++i) {
        const QString text = i % 10 == 0
            ? QStringLiteral("Contact: person%1@example.com or +84 912 345 %2").arg(i).arg(100 + i)
            : QStringLiteral("Line %1 of an ordinary invoice, total 1,250.00 due Friday").arg(i);
        out.append({ text, QRectF(40, 20 + 28 * i, 900, 22), 0.95f, std::nullopt });
    }
    return out;
}

void CheckWithCachedRecognition(benchmark::State& state)
{
    EditorWindowController* editor = openEditor();
    QApplication::processEvents();
    const QList<RecognizedLine> cached = lines();
    // Stored under the document's current base version, so that the lines belong to the image the
    // flow is about to check.
    editor->storeRecognition(cached, editor->editorDocument()->baseVersion());
    SensitiveFlow::Services services = SensitiveFlow::Services::standard();
    // This scan never calls its completion, so hits can come only from the stored lines; a run
    // that needed a new scan would get no answer.
    services.scan = [](const QImage&, std::function<void(SensitiveScanner::ScanResult)>) {};
    SensitiveFlow flow(services);
    // Flattened once before the loop, which keeps the cost of rendering 1920 × 6000 pixels out of
    // the measured time.
    const QImage rendered = editor->editorDocument()->renderFlattened();
    for (auto _ : state) {
        flow.run(
            *editor, [](bool) {}, rendered);
        benchmark::DoNotOptimize(flow.bar(*editor));
        state.PauseTiming();
        // Dismissed with the timer paused, so the next run does not start with this one's bar, and
        // the events left over are not counted.
        flow.dismiss(*editor, false);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(CheckWithCachedRecognition)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReviewWindowWithFiftyHits(benchmark::State& state)
{
    EditorWindowController* editor = openEditor();
    QList<SensitiveHit> hits;
    for (int i = 0; i < 50; ++i) {
        SensitiveHit hit;
        // Cycles through kind values 0 to 7; over 50 hits the first two occur seven times, the
        // others six.
        hit.kind = static_cast<SensitiveHit::Kind>(i % 8);
        hit.text = QStringLiteral("sensitive text number %1 that is fairly long").arg(i);
        hit.rect = QRectF(40, 20 + 110 * i, 400, 22);
        hits << hit;
    }
    const QImage image = editor->editorDocument()->renderFlattened();
    for (auto _ : state) {
        PlusWindow* window = SensitiveReviewView::open(*editor, hits, image, [](bool) {}, {});
        // Laid out and painted once, as the user first sees it.
        QImage frame(window->size(), QImage::Format_ARGB32_Premultiplied);
        // Painting into an image happens within the call, so the measurement does not wait for the
        // screen to refresh.
        window->render(&frame);
        benchmark::DoNotOptimize(frame.bits());
        state.PauseTiming();
        window->close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(ReviewWindowWithFiftyHits)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace SensitiveBenchLocal

namespace SensitiveBenchLocal {

// The scanner's share of the check: matching the 200 cached lines.
void HitsInCachedLines(benchmark::State& state)
{
    // Built before the loop, so only the matching is timed, not the formatting of 200 strings.
    const QList<RecognizedLine> cached = lines();
    for (auto _ : state)
        benchmark::DoNotOptimize(SensitiveScanner::hits(cached));
}
BENCHMARK(HitsInCachedLines)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace SensitiveBenchLocal
