// The text grab after recognition, on recorded recogniser output of a 1000 × 300 region of English
// interface text: recognition done → text on the clipboard, clipboard → panel on screen, assembly
// of 400 lines in two regions with table detection, Tab with 200 lines, a recent-text add at 50
// items; and the whole road with the real recogniser, "ocr text on clipboard … ms after
// selection" over 20 grabs.
#include "KivKit/Clipboard.h"
#include "KivOCR/TextEngine.h"
#include "KivOCR/TextGrab/OCRController.h"
#include "KivOCR/TextGrab/OCRHistoryStore.h"
#include "KivOCR/TextGrab/OCRSession.h"
#include "KivOCR/TextGrab/ResultHUDController.h"
#include "KivOCR/TextGrab/TextGrabServices.h"

#include "tests/KivOCR/support/RenderedText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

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

void tabWith200Lines(benchmark::State& state)
{
    QList<RecognizedLine> lines;
    for (int i = 0; i < 200; ++i) {
        RecognizedLine line;
        line.text = QStringLiteral("Line %1 of a long grab of interface text").arg(i);
        line.rect = QRectF(10, 24 * i, 420, 18);
        line.confidence = 1;
        lines.append(line);
    }
    ResultHUDController hud;
    auto session = sessionOf({ lines });
    hud.show(session, QRectF(100, 100, 800, 600));
    for (auto _ : state) {
        session->nextMode();
        QApplication::processEvents();
    }
    hud.close();
}
BENCHMARK(tabWith200Lines)->Unit(benchmark::kMillisecond);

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

// The whole road with the real recogniser: from the region outcome to the early copy.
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
    services.showScanIndicator = [](const QRectF&) {};
    services.hideScanIndicator = [] {};
    services.recordHistory = [](const ShotPtr&) {};
    services.onOCRCompleted = [](const QString&) {};
    OCRController controller(
        services, std::make_unique<OCRHistoryStore>(folder.filePath(QStringLiteral("h.json"))));
    RegionGrab region;
    region.images = { RenderedText::region(RenderedText::englishLines(), QSize(1000, 300)) };
    region.rect = QRectF(100, 100, 1000, 300);
    TextEngine::recognizeNow(region.images.first(), OCRController::accurateLanguages(), false); // warm
    QList<double> times;
    for (auto _ : state) {
        copied = false;
        QElapsedTimer timer;
        timer.start();
        controller.handleGrab(region);
        while (!copied)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        times.append(timer.nsecsElapsed() / 1e6);
        while (controller.isRunning())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        controller.closePanel();
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times.isEmpty() ? 0 : times[times.size() / 2];
}
BENCHMARK(textOnClipboardAfterSelection)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
