// The text grab after recognition, on recorded recogniser output of a 1000 × 300 region of English
// interface text: recognition done → text on the clipboard, clipboard → panel on screen, assembly
// of 400 lines in two regions with table detection, Tab with 200 lines (between kept panes, and
// the first time round), a recent-text add at 50 items; the whole road with the real recogniser, "ocr text on
// clipboard … ms after selection" over 20 grabs, for interface text and for a table that page analysis
// misses; the first recognition after start, cold and after the launch warm-up; and the cost of the check for
// unread ink.
#include "KivKit/Clipboard/Clipboard.h"
#include "KivOCR/InkRows.h"
#include "KivOCR/TesseractReader.h"
#include "KivOCR/TextEngine.h"
#include "KivOCR/TextGrab/OCRController.h"
#include "KivOCR/TextGrab/OCRHistoryStore.h"
#include "KivOCR/TextGrab/OCRSession.h"
#include "KivOCR/TextGrab/ResultHUDController.h"
#include "KivOCR/TextGrab/TextGrabServices.h"

#include "tests/KivOCR/support/PageFixtures.h"
#include "tests/KivOCR/support/RenderedText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchTimes.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include <time.h>

namespace {

double cpuSeconds(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

const QStringList english { QStringLiteral("en-US") };

const QList<RecognizedLine>& recordedLines()
{
    static const QList<RecognizedLine> lines = [] {
        const QImage image = RenderedText::region(RenderedText::englishLines(), QSize(1000, 300));
        return TextEngine::recognizeNow(image, english, false).value_or(QList<RecognizedLine> {});
    }();
    return lines;
}

// `count` lines in rows of four cells, as a table on screen reads.
QList<RecognizedLine> tableLines(int count, double top)
{
    QList<RecognizedLine> lines;
    for (int i = 0; i < count; ++i) {
        RecognizedLine line;
        line.text = QStringLiteral("cell %1").arg(i);
        line.rect = QRectF(20 + 240 * (i % 4), top + 28 * (i / 4), 90, 18);
        line.confidence = 1;
        lines.append(line);
    }
    return lines;
}

void recognitionToClipboard(benchmark::State& state)
{
    const OCRSession::Regions regions { recordedLines() };
    for (auto _ : state) {
        const QString joined = OCRSession::joinedText(regions, true, false);
        Clipboard::copyText(joined, std::nullopt);
        benchmark::DoNotOptimize(joined);
    }
    state.counters["lines"] = static_cast<double>(recordedLines().size());
}
BENCHMARK(recognitionToClipboard)->Unit(benchmark::kMillisecond);

std::shared_ptr<OCRSession> sessionOf(const OCRSession::Regions& regions)
{
    auto session = std::make_shared<OCRSession>();
    session->regions = regions;
    session->languages = english;
    session->elapsed = 0.4;
    session->detectedTable = OCRSession::tableForRegions(regions);
    session->rebuild();
    return session;
}

void clipboardToPanel(benchmark::State& state)
{
    ResultHUDController hud;
    hud.show(sessionOf({ recordedLines() }), QRectF(100, 100, 1000, 300)); // warm-up
    for (auto _ : state) {
        hud.show(sessionOf({ recordedLines() }), QRectF(100, 100, 1000, 300));
        QApplication::processEvents();
    }
    hud.close();
}
BENCHMARK(clipboardToPanel)->Unit(benchmark::kMillisecond);

void assembly(benchmark::State& state)
{
    const OCRSession::Regions regions { tableLines(200, 0), tableLines(200, 0) };
    for (auto _ : state) {
        const std::optional<OCRTable> table = OCRSession::tableForRegions(regions);
        benchmark::DoNotOptimize(OCRSession::composeText(regions, table, english, true, false, true));
    }
}
BENCHMARK(assembly)->Unit(benchmark::kMillisecond);

QList<RecognizedLine> grabOf200Lines()
{
    QList<RecognizedLine> lines;
    for (int i = 0; i < 200; ++i) {
        RecognizedLine line;
        line.text = QStringLiteral("Line %1 of a long grab of interface text").arg(i);
        line.rect = QRectF(10, 24 * i, 420, 18);
        line.confidence = 1;
        lines.append(line);
    }
    return lines;
}

void tabWith200Lines(benchmark::State& state)
{
    ResultHUDController hud;
    auto session = sessionOf({ grabOf200Lines() });
    hud.show(session, QRectF(100, 100, 800, 600));
    // Once round the modes first: every pane is built once and kept, and the loop measures the
    // Tab a user presses again and again, not the first build of a pane.
    for (int i = 0; i < 4; ++i) {
        session->nextMode();
        QApplication::processEvents();
    }
    for (auto _ : state) {
        session->nextMode();
        QApplication::processEvents();
    }
    hud.close();
}
BENCHMARK(tabWith200Lines)->Unit(benchmark::kMillisecond);

// The first time round the four modes on a new panel of 200 lines, where Tab builds each pane as
// it first shows: the time of the four Tabs together.
void firstTabsWith200Lines(benchmark::State& state)
{
    const QList<RecognizedLine> lines = grabOf200Lines();
    for (auto _ : state) {
        state.PauseTiming();
        ResultHUDController hud;
        auto session = sessionOf({ lines });
        hud.show(session, QRectF(100, 100, 800, 600));
        QApplication::processEvents();
        state.ResumeTiming();
        for (int i = 0; i < 4; ++i) {
            session->nextMode();
            QApplication::processEvents();
        }
        state.PauseTiming();
        hud.close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(firstTabsWith200Lines)->Unit(benchmark::kMillisecond);

void recentTextAdd(benchmark::State& state)
{
    QTemporaryDir folder;
    OCRHistoryStore store(folder.filePath(QStringLiteral("ocr-history.json")));
    for (int i = 0; i < OCRHistoryStore::limit; ++i) {
        OCRHistoryItem item;
        item.id = QUuid::createUuid();
        item.date = QDateTime::currentDateTimeUtc();
        item.text = QStringLiteral("Recent text number %1 with a few words in it").arg(i);
        store.add(item);
    }
    int n = 0;
    for (auto _ : state) {
        OCRHistoryItem item;
        item.id = QUuid::createUuid();
        item.date = QDateTime::currentDateTimeUtc();
        item.text = QStringLiteral("A new grab %1 with the usual length of a short paragraph").arg(++n);
        store.add(item);
    }
}
BENCHMARK(recentTextAdd)->Unit(benchmark::kMillisecond);

// The whole road with the real recogniser, from the region outcome to the early copy
// ("median_ms") and to the result ("result_median_ms"): over English interface text, and over a
// 3 × 3 table in Inter 28 px with its columns 220 px apart, which automatic page analysis reads
// nothing of, so that its rows are read a second time. The second argument: 1, the overlay's live
// text of the selection is being read as the grab begins (as after a drag released at once), and
// the grab stops it; 2, the same without the stop, as the grab ran before it had one.
void textOnClipboardAfterSelection(benchmark::State& state)
{
    QTemporaryDir folder;
    TextGrabServices grab = TextGrabServices::standard();
    bool copied = false;
    grab.putOnClipboard = [&](const QString& text, const std::optional<QByteArray>& png) {
        if (!copied)
            Clipboard::copyText(text, png);
        copied = true;
    };
    grab.showToast = [](const QString&, const std::optional<QString>&, KivMood, double,
                         const std::optional<QString>&, std::function<void()>) {};
    OCRController::Services services = OCRController::Services::standard();
    services.grab = &grab;
    const int live = static_cast<int>(state.range(1));
    if (live == 2)
        services.stopLiveText = {};
    services.showScanIndicator = [](const QRectF&) {};
    services.hideScanIndicator = [] {};
    services.recordHistory = [](const ShotPtr&) {};
    services.onOCRCompleted = [](const QString&) {};
    OCRController controller(
        services, std::make_unique<OCRHistoryStore>(folder.filePath(QStringLiteral("h.json"))));
    RegionGrab region;
    if (state.range(0) == 0) {
        state.SetLabel("interface text");
        region.images = { RenderedText::region(RenderedText::englishLines(), QSize(1000, 300)) };
    } else if (state.range(0) == 2 || state.range(0) == 3) {
        state.SetLabel(state.range(0) == 2 ? "English 16 px DejaVu Sans block, 1000 x 300"
                                           : "Vietnamese 16 px DejaVu Sans block, 1000 x 300");
        region.images = { RenderedText::interfaceBlock(state.range(0) == 3).image };
    } else {
        state.SetLabel("3 x 3 table, no lines found by page analysis");
        region.images = { PageFixtures::table(PageFixtures::fruitTable(), QStringLiteral("Inter"), 28, 220) };
    }
    region.rect = QRectF(100, 100, region.images.first().width(), region.images.first().height());
    TextEngine::recognizeNow(region.images.first(), OCRController::accurateLanguages(), false); // warm
    if (live > 0)
        state.SetLabel(state.range(0) == 3 ? "Vietnamese block, beside its live text"
                                           : "English block, beside its live text");
    const int idle = TesseractReader::idleEngineCount();
    std::vector<double> toClipboard;
    std::vector<double> toResult;
    // What a grab costs a busy machine: the processor time of its reading, off the main thread
    // (whose waiting here is the benchmark's own).
    std::vector<double> readingCpu;
    for (auto _ : state) {
        copied = false;
        bool liveDone = false;
        if (live > 0) {
            controller.liveText(region.images.first(),
                [&](QList<RecognizedLine>, std::optional<QString>) { liveDone = true; });
            while (TesseractReader::idleEngineCount() >= idle)
                QApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        const double cpuBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        QElapsedTimer timer;
        timer.start();
        controller.handleGrab(region);
        while (!copied)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        toClipboard.push_back(timer.nsecsElapsed() / 1e9);
        while (controller.isRunning())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        toResult.push_back(timer.nsecsElapsed() / 1e9);
        while (live > 0 && !liveDone)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        readingCpu.push_back(
            cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuBefore);
        controller.closePanel();
    }
    BenchTimes::report(state, toClipboard);
    BenchTimes::report(state, toResult, "result_");
    BenchTimes::report(state, readingCpu, "reading_cpu_");
}
BENCHMARK(textOnClipboardAfterSelection)
    ->Args({ 0, 0 })
    ->Args({ 1, 0 })
    ->Args({ 2, 0 })
    ->Args({ 3, 0 })
    ->Args({ 2, 1 })
    ->Args({ 2, 2 })
    ->Args({ 3, 1 })
    ->Args({ 3, 2 })
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// The peer on the same blocks, in the same run: the tesseract command line with one thread, the
// whole process (start, model load, reading), "-l vie+eng" as the grab reads.
void commandLineOnTheSameBlock(benchmark::State& state)
{
    const bool vietnamese = state.range(0) == 1;
    state.SetLabel(vietnamese ? "tesseract CLI, Vietnamese block" : "tesseract CLI, English block");
    if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty()) {
        state.SkipWithError("no tesseract command line");
        return;
    }
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("block.png"));
    RenderedText::interfaceBlock(vietnamese).image.save(file);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    std::vector<double> times;
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(environment);
        QElapsedTimer timer;
        timer.start();
        process.start(QStringLiteral("tesseract"),
            { file, QStringLiteral("-"), QStringLiteral("-l"), QStringLiteral("vie+eng") });
        process.waitForFinished(-1);
        times.push_back(timer.nsecsElapsed() / 1e9);
    }
    BenchTimes::report(state, times);
}
BENCHMARK(commandLineOnTheSameBlock)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);

// The first recognition after start, with every engine stopped before it: cold (arg 0), after the
// warm-up the program runs soon after launch, one engine (arg 1), against a warm one (arg 2); after
// the warm-up a text grab runs as it begins, every strip's engine (arg 3); and on an idle program
// whose engines have all gone, the grab's warm-up begun as the grab began and a selection of
// 400 ms (arg 4), timed from the selection's end. The region is 1000 × 300 px of interface text,
// read in strips on several engines.
void firstRecognitionAfterStart(benchmark::State& state)
{
    const QImage region = RenderedText::region(RenderedText::englishLines(), QSize(1000, 300));
    const QImage sample = RenderedText::region({ QStringLiteral("Vantle 2026") }, QSize(240, 48), 26);
    const QStringList languages = OCRController::accurateLanguages();
    const char* labels[] = { "cold", "after the launch warm-up", "warm", "after a grab's warm-up",
        "idle, a 400 ms selection" };
    state.SetLabel(labels[state.range(0)]);
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        if (state.range(0) != 2)
            TesseractReader::setDataFolder(TesseractReader::dataFolder()); // stops every engine
        if (state.range(0) == 1)
            TextEngine::warmUp(languages, sample, TextEngine::WarmFor::launch);
        else if (state.range(0) == 2)
            TextEngine::recognizeNow(region, languages, false);
        else if (state.range(0) == 3)
            TextEngine::warmUp(languages, sample);
        std::thread grabWarmUp;
        if (state.range(0) == 4) {
            grabWarmUp = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                TextEngine::warmUp(languages, sample);
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(TextEngine::recognizeNow(region, languages, false));
        times.push_back(timer.nsecsElapsed() / 1e9);
        if (grabWarmUp.joinable())
            grabWarmUp.join();
    }
    BenchTimes::report(state, times);
}
BENCHMARK(firstRecognitionAfterStart)->DenseRange(0, 4)->Iterations(5)->Unit(benchmark::kMillisecond);

// What looking for unread ink costs a recognition that found every line: the check over a
// 1000 × 300 region and a 1920 × 1080 screen whose text was all read.
void unreadInkCheck(benchmark::State& state)
{
    const QImage image = state.range(0) == 0
        ? RenderedText::region(RenderedText::englishLines(), QSize(1000, 300))
        : RenderedText::screen(QSize(1920, 1080), nullptr);
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const TextEngine::Lines lines = TextEngine::recognizeNow(image, english, false);
    QList<QRectF> read;
    for (const RecognizedLine& line : lines.value_or(QList<RecognizedLine> {}))
        read.append(line.rect);
    const QList<InkRows::Run> runs = InkRows::runs(grey);
    state.SetLabel(state.range(0) == 0 ? "1000 x 300 region" : "1920 x 1080 screen");
    for (auto _ : state)
        benchmark::DoNotOptimize(InkRows::unread(grey, runs, read));
    state.counters["unread_regions"] = static_cast<double>(InkRows::unread(grey, runs, read).size());
}
BENCHMARK(unreadInkCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The code reader that now runs beside the recogniser on every grab: a region without a code and a
// whole screen without one (the usual case), and a region with one.
void codeReading(benchmark::State& state)
{
    QImage image;
    switch (state.range(0)) {
    case 0:
        state.SetLabel("1000 x 300 region, no code");
        image = RenderedText::region(RenderedText::englishLines(), QSize(1000, 300));
        break;
    case 1:
        state.SetLabel("1920 x 1080 screen, no code");
        image = RenderedText::screen(QSize(1920, 1080), nullptr);
        break;
    default:
        state.SetLabel("one QR code");
        image = PageFixtures::qrCodes({ QStringLiteral("https://example.com/menu") });
        break;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(TextEngine::readBarcodes(image));
}
BENCHMARK(codeReading)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
