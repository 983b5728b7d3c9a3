// The editor window's roads in and out on a 3840 × 2160 shot with 200 annotations: opening to the
// first canvas frame, the main-thread cost of starting an export, Ctrl+C to the clipboard (again
// and again, and after an edit at once or after a pause), the drag-out file, closing an
// undelivered editor and quitting with five open (until the process may end, with and without a
// real history store, and with two edited packages).
#include "KivEditor/EditorDrafts.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivEditor/EditorWindow/LastRender.h"
#include "KivEditor/EditorWindow/PendingHistory.h"
#include "KivKit/Clipboard/Clipboard.h"
#include "KivKit/Clipboard/ClipboardImage.h"
#include "KivKit/Kiv.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivShell/History/HistoryStore.h"
#include "Platform/Numbers.h"
#include "Platform/SerialQueue.h"

#include "BenchImages.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <ctime>
#include <random>

namespace EditorWindowBenchLocal {

QImage screenImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(246, 247, 249));
    QPainter painter(&image);
    for (int y = 40; y < height; y += 28)
        painter.fillRect(QRect(40, y, width / 2 + (y * 7) % (width / 3), 12), QColor(40, 44, 52));
    return image;
}

// 200 annotations over a 4K screen of flat colours, or over a photograph (which encodes slowest).
EditorDocumentPtr annotatedDocument(bool photo = false)
{
    auto shot = std::make_shared<Shot>(photo
            ? BenchImages::photoLike(3840, 2160).convertToFormat(QImage::Format_ARGB32_Premultiplied)
            : screenImage(3840, 2160),
        2.0);
    std::mt19937 random(7);
    QList<Annotation> annotations;
    const AnnotationKind kinds[] = { AnnotationKind::arrow, AnnotationKind::rect, AnnotationKind::ellipse,
        AnnotationKind::line, AnnotationKind::counter, AnnotationKind::highlighter };
    for (int i = 0; i < 200; ++i) {
        Annotation a(kinds[i % 6]);
        a.points = { QPointF(random() % 3840, random() % 2160), QPointF(random() % 3840, random() % 2160) };
        a.rect = QRectF(random() % 3700, random() % 2000, 120, 80);
        annotations.append(a);
    }
    return EditorDocument::create(shot, annotations);
}

// An editor of the annotated shot, once its canvas has shown its first frame: what the user has
// in front of them when they press a key, so the window's own first paint is not timed as part
// of the road out.
EditorWindowController* presentShown()
{
    EditorWindowController* editor = EditorWindowController::present(annotatedDocument());
    while (editor->openStartedAt)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return editor;
}

void closeAll()
{
    for (EditorWindowController* editor : EditorWindowController::openEditors()) {
        editor->setDeliveredTick(editor->modelTick());
        editor->window()->closeDecided = true;
        editor->window()->close();
    }
    EditorWindowController::finishClosingJobs();
    QCoreApplication::processEvents();
}

void quietHub()
{
    Kiv& hub = Kiv::shared();
    hub.toast = [](const QString&, std::optional<QString>, KivMood) {};
    hub.recordHistory = [](const ShotPtr&) {};
    AppSettings::shared().setCloseAfterExport(false);
}

// A data folder of its own for a quit: the drafts it keeps and the captures it leaves for the
// history go there, never into the folder of the person running the benchmark.
class QuitDataFolder {
public:
    QuitDataFolder()
        : previous(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("share"))));
    }
    ~QuitDataFolder() { qputenv("XDG_DATA_HOME", previous); }
    // Removes what a quit left, so that every iteration starts alike.
    void clearPending()
    {
        if (const auto folder = PendingHistory::shared().folder())
            QDir(*folder).removeRecursively();
    }
    QString filePath(const QString& name) const { return dir.filePath(name); }

private:
    QTemporaryDir dir;
    QByteArray previous;
};

double processCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

} // namespace EditorWindowBenchLocal

// Open to the first frame of the canvas (the "editor-open" log line).
static void BM_EditorOpen(benchmark::State& state)
{
    using namespace EditorWindowBenchLocal;
    quietHub();
    for (auto _ : state) {
        state.PauseTiming();
        const ShotPtr shot = std::make_shared<Shot>(screenImage(3840, 2160), 2.0);
        state.ResumeTiming();
        EditorWindowController* editor = EditorWindowController::openShot(shot);
        while (editor->openStartedAt)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.PauseTiming();
        closeAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorOpen)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// What an export costs the GUI thread: the snapshot and the hand-over to the export queue.
static void BM_ExportStartOnGuiThread(benchmark::State& state)
{
    using namespace EditorWindowBenchLocal;
    quietHub();
    EditorWindowController* editor = presentShown();
    for (auto _ : state) {
        editor->exportImage(ExportPurpose::save, [](QImage, RenderSnapshot) {});
        state.PauseTiming();
        EditorWindowController::exportQueue().flush();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    closeAll();
}
BENCHMARK(BM_ExportStartOnGuiThread)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Ctrl+C until the image is on the clipboard, pressed again and again on the same document.
static void BM_CopyToClipboard(benchmark::State& state)
{
    using namespace EditorWindowBenchLocal;
    quietHub();
    bool copied = false;
    Kiv::shared().copy = [&copied](const ShotPtr& shot) {
        Clipboard::copyImage(shot->image, shot->scale);
        copied = true;
    };
    EditorWindowController* editor = presentShown();
    for (auto _ : state) {
        copied = false;
        editor->perform(EditorKeyCommand::copyKeep);
        // Sleeps until the copy's completion is posted, as the program's event loop does: a
        // polling loop here took one of the cores the render runs on.
        while (!copied)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    closeAll();
    Kiv::shared().copy = {};
}
BENCHMARK(BM_CopyToClipboard)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Ctrl+C after an annotation was moved: at once (0), when the render has to be drawn for the
// copy, and after the pause (in ms) a person leaves between the edit and the keys, in which the
// editor draws it while idle.
static void BM_CopyAfterEdit(benchmark::State& state)
{
    using namespace EditorWindowBenchLocal;
    quietHub();
    bool copied = false;
    Kiv::shared().copy = [&copied](const ShotPtr& shot) {
        Clipboard::copyImage(shot->image, shot->scale);
        copied = true;
    };
    EditorWindowController* editor = presentShown();
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The last copy's PNG is encoded in the background meanwhile: an edit takes longer than
        // that, and a copy timed while it still runs would measure the encoder's threads.
        if (const auto provider = Clipboard::currentImageProvider())
            while (!provider->isDone())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const EditorDocumentPtr document = editor->editorDocument();
        Annotation moved = document->annotations().at(step % 200);
        moved.move(++step % 2 ? 3 : -3, 0);
        document->updateAnnotation(moved, QStringLiteral("move"));
        QElapsedTimer pause;
        pause.start();
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while (pause.elapsed() < state.range(0));
        EditorWindowController::exportQueue().flush();
        copied = false;
        state.ResumeTiming();
        editor->perform(EditorKeyCommand::copyKeep);
        // Sleeps until the copy's completion is posted, as the program's event loop does: a
        // polling loop here took one of the cores the render runs on.
        while (!copied)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    closeAll();
    Kiv::shared().copy = {};
}
BENCHMARK(BM_CopyAfterEdit)
    ->Arg(0)
    ->Arg(600)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The render alone that Ctrl+C waits for, on the export thread's document: what of the copy is
// the renderer's.
static void BM_CopyRenderOnly(benchmark::State& state)
{
    using namespace EditorWindowBenchLocal;
    quietHub();
    EditorWindowController* editor = presentShown();
    const RenderSnapshot snapshot = editor->makeRenderSnapshot();
    for (auto _ : state)
        benchmark::DoNotOptimize(snapshot.render(ExportPurpose::copy));
    closeAll();
}
BENCHMARK(BM_CopyRenderOnly)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// What Ctrl+C after a moved annotation waits for on the export thread: the kept render brought
// up to date, each kind of the document moved in turn. "cpu_all_threads_ms" is the work of every
// thread that painted.
static void BM_CopyRenderAfterMove(benchmark::State& state)
{
    using namespace EditorWindowBenchLocal;
    const EditorDocumentPtr document = annotatedDocument();
    const auto snapshotOf = [&] { return RenderSnapshot::capture(*document, false, std::nullopt); };
    const auto processCpu = [] {
        timespec now {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
    };
    LastRender last;
    benchmark::DoNotOptimize(last.fullRender(snapshotOf()));
    int step = 0;
    double cpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Annotation moved = document->annotations().at(step % 200);
        moved.move(++step % 2 ? 3 : -3, 0);
        document->updateAnnotation(moved, QStringLiteral("move"));
        const RenderSnapshot snapshot = snapshotOf();
        const double cpuBefore = processCpu();
        state.ResumeTiming();
        benchmark::DoNotOptimize(last.fullRender(snapshot));
        state.PauseTiming();
        cpuMs += processCpu() - cpuBefore;
        state.ResumeTiming();
    }
    state.counters["cpu_all_threads_ms"] = benchmark::Counter(cpuMs / double(state.iterations()));
}
BENCHMARK(BM_CopyRenderAfterMove)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(24)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The file a drag out of the title bar hands over.
static void BM_DragOutFile(benchmark::State& state)
{
    using namespace EditorWindowBenchLocal;
    quietHub();
    EditorWindowController* editor = presentShown();
    for (auto _ : state)
        benchmark::DoNotOptimize(editor->dragFileURL(ExportPurpose::drag));
    closeAll();
}
BENCHMARK(BM_DragOutFile)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Closing an editor whose shot was never delivered (the history render runs in the background).
static void BM_CloseUndelivered(benchmark::State& state)
{
    using namespace EditorWindowBenchLocal;
    quietHub();
    for (auto _ : state) {
        state.PauseTiming();
        EditorWindowController* editor = EditorWindowController::present(annotatedDocument());
        QCoreApplication::processEvents();
        state.ResumeTiming();
        editor->window()->close();
        state.PauseTiming();
        EditorWindowController::finishClosingJobs();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CloseUndelivered)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Quitting with five undelivered editors, from the answer until the process may end: every
// shot is written for the history (filed at the next launch) and the writes are waited for. The
// first argument 1 makes the five shots photographs rather than screens of flat colours; the
// second 1 quits once each editor's first draft is written, as it is a second after the window
// opens in the running program, 0 at once. "cpu_all_threads_ms" is the work of every thread.
static void BM_QuitWithFive(benchmark::State& state)
{
    using namespace EditorWindowBenchLocal;
    quietHub();
    QuitDataFolder data;
    double cpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 5; ++i) {
            EditorWindowController* editor
                = EditorWindowController::present(annotatedDocument(state.range(0) == 1));
            if (state.range(1) == 1)
                EditorDrafts::shared().autosave(editor);
        }
        EditorDrafts::shared().flush();
        QCoreApplication::processEvents();
        const double cpuBefore = processCpuMs();
        state.ResumeTiming();
        benchmark::DoNotOptimize(EditorWindowController::confirmQuit());
        EditorWindowController::finishQuitWrites();
        state.PauseTiming();
        cpuMs += processCpuMs() - cpuBefore;
        closeAll();
        data.clearPending();
        state.ResumeTiming();
    }
    state.counters["cpu_all_threads_ms"] = cpuMs / double(state.iterations());
}
BENCHMARK(BM_QuitWithFive)
    ->Args({ 0, 0 })
    ->Args({ 1, 0 })
    ->Args({ 0, 1 })
    ->Args({ 1, 1 })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Quitting with five undelivered editors as the running program does it, into a real history
// store: the answer until the history's writes and the quit's packages are done and the process
// may end. "cpu_all_threads_ms" is the work of every thread, which a shared machine's load does
// not inflate as it does the wall time; "next_launch_ms" is what the next launch spends in the
// background filing the five shots in the history (render, private copy, thumbnail, row).
static void BM_QuitWithFiveIntoHistory(benchmark::State& state)
{
    using namespace EditorWindowBenchLocal;
    quietHub();
    QuitDataFolder data;
    HistoryStore::Options options;
    options.dir = data.filePath(QStringLiteral("data"));
    options.temporaryFolder = data.filePath(QStringLiteral("tmp"));
    HistoryStore store(options);
    store.flush();
    Kiv::shared().recordHistory = [&store](const ShotPtr& shot) { store.record(shot); };
    double cpuMs = 0;
    double nextLaunchMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 5; ++i)
            EditorWindowController::present(annotatedDocument());
        QCoreApplication::processEvents();
        const double cpuBefore = processCpuMs();
        state.ResumeTiming();
        benchmark::DoNotOptimize(EditorWindowController::confirmQuit());
        EditorWindowController::finishQuitWrites();
        store.flush();
        state.PauseTiming();
        cpuMs += processCpuMs() - cpuBefore;
        closeAll();
        QElapsedTimer next;
        next.start();
        PendingHistory::shared().recordAll([&store](const ShotPtr& shot) { store.record(shot); },
            [&store](const QUuid& id) { return store.holds(UuidText::text(id)); });
        while (!PendingHistory::shared().packages().isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        nextLaunchMs += double(next.nsecsElapsed()) / 1e6;
        store.flush();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["cpu_all_threads_ms"] = cpuMs / double(state.iterations());
    state.counters["next_launch_ms"] = nextLaunchMs / double(state.iterations());
    Kiv::shared().recordHistory = [](const ShotPtr&) {};
}
BENCHMARK(BM_QuitWithFiveIntoHistory)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Quitting with five editors of which two hold packages edited after a Save, as the running
// program does it: the prompt answered Save, the three captures and the two packages written,
// from the answer until the process may end. "packages_ms" is the part of it after the editors
// let go, while the process waits with every window gone.
static void BM_QuitWithFiveTwoEditedPackages(benchmark::State& state)
{
    using namespace EditorWindowBenchLocal;
    quietHub();
    QuitDataFolder data;
    HistoryStore::Options options;
    options.dir = data.filePath(QStringLiteral("data"));
    options.temporaryFolder = data.filePath(QStringLiteral("tmp"));
    HistoryStore store(options);
    store.flush();
    Kiv::shared().recordHistory = [&store](const ShotPtr& shot) { store.record(shot); };
    const auto previousPrompt = EditorWindowController::runPrompt;
    EditorWindowController::runPrompt = [](QMessageBox&) { return EditorPromptAnswer::save; };
    QStringList packages;
    for (const QString& name : { QStringLiteral("one.vantle"), QStringLiteral("two.vantle") }) {
        packages << data.filePath(name);
        if (EditorDocument::writePackage(annotatedDocument()->makeSaveSnapshot(), packages.last()))
            state.SkipWithError("the package could not be written");
    }
    double packagesMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString& package : std::as_const(packages)) {
            auto read = EditorDocument::readPackage(package);
            if (!std::holds_alternative<EditorDocumentPtr>(read)) {
                state.SkipWithError("the package could not be read");
                break;
            }
            EditorWindowController* editor
                = EditorWindowController::present(std::get<EditorDocumentPtr>(read));
            Annotation note(AnnotationKind::rect);
            note.rect = QRectF(100, 100, 400, 300);
            editor->editorDocument()->add(note);
        }
        for (int i = 0; i < 3; ++i)
            EditorWindowController::present(annotatedDocument());
        QCoreApplication::processEvents();
        state.ResumeTiming();
        benchmark::DoNotOptimize(EditorWindowController::confirmQuit());
        QElapsedTimer exit;
        exit.start();
        EditorWindowController::finishQuitWrites();
        store.flush();
        packagesMs += double(exit.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        closeAll();
        data.clearPending();
        store.flush();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["packages_ms"] = packagesMs / double(state.iterations());
    Kiv::shared().recordHistory = [](const ShotPtr&) {};
    EditorWindowController::runPrompt = previousPrompt;
}
BENCHMARK(BM_QuitWithFiveTwoEditedPackages)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
