// The selection overlay on a real X server. First draw: from a press of the real area hotkey
// (Super+4 through XTest, caught by the global key grab) to the first paint of the frozen image in
// the mapped overlay window, as the capture log's "overlay first draw … ms after hotkey" line
// reports it; 20 presses. Targets: median under 50 ms at 1920 × 1080, under 100 ms at 3840 × 2160.
// The same at 1920 × 1080 while the background text index works through a queue of 40 full
// screens of text (it must yield to the overlay): median under 50 ms.
// Drag repaint: one pointer move of a drag at 3840 × 2160, from the session's event to the window's
// pixels flushed; target under 4 ms. Needs an X server in DISPLAY of exactly the size named.
#include "KivCapture/CaptureController.h"
#include "KivCapture/OverlaySession.h"
#include "KivCapture/OverlayView/DesktopOverlaySurface.h"
#include "KivCapture/OverlayView/OverlayView.h"
#include "KivCapture/OverlayView/OverlayWindow.h"
#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Runtime/KitClock.h"
#include "KivKit/Screen/ScreenPermission.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivOCR/TextEngine.h"
#include "KivOCR/TextGrab/OCRController.h"
#include "Platform/SyntheticInput.h"
#include "Platform/X11ScreenSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QMutex>
#include <QPainter>
#include <QRegularExpression>
#include <QThreadPool>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace {

QMutex firstDrawMutex;
long long firstDrawMs = -1;
QtMessageHandler previousHandler = nullptr;

void noteLogLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    static const QRegularExpression line(QStringLiteral("^overlay first draw (\\d+) ms after hotkey"));
    const QRegularExpressionMatch match = line.match(message);
    if (match.hasMatch()) {
        QMutexLocker lock(&firstDrawMutex);
        firstDrawMs = match.captured(1).toLongLong();
    }
    if (previousHandler && type >= QtWarningMsg)
        previousHandler(type, context, message);
}

bool runUntil(const std::function<bool()>& condition, int milliseconds)
{
    QElapsedTimer limit;
    limit.start();
    while (!condition() && limit.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}

// A full screen of small text in two columns, as the index reads it at its most expensive.
QImage textScreen(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font;
    font.setPixelSize(15);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int y = 28, line = 1; y < size.height() - 10; y += 22, ++line) {
        const QString text = QStringLiteral("Invoice %1  the quick brown fox jumps over the lazy dog, total "
                                            "1.250.000 paid on 12 June 2025")
                                 .arg(line);
        painter.drawText(20, y, text);
        painter.drawText(size.width() / 2 + 20, y, text);
    }
    return image;
}

// Queues `count` screens on the background index, as a burst of captures leaves it; counts the
// ones read so far.
std::shared_ptr<std::atomic<int>> queueIndexWork(QSize screenSize, int count)
{
    auto read = std::make_shared<std::atomic<int>>(0);
    const QImage screen = textScreen(screenSize);
    const QStringList languages = OCRController::accurateLanguages();
    for (int i = 0; i < count; ++i)
        TextEngine::recognizeInBackground(screen, languages, [read](TextEngine::Lines) { ++*read; });
    return read;
}

void overlayFirstDraw(benchmark::State& state, QSize screenSize, int indexQueue = 0)
{
    if (!X11ScreenSource::isAvailable() || X11ScreenSource::rootSize() != screenSize) {
        state.SkipWithError("needs an X screen of exactly this size");
        return;
    }
    ScreenPermission::resetProbe();
    AppSettings::shared().setSeenCaptureHint(true);
    QLoggingCategory::setFilterRules(QStringLiteral("app.vantle.capture.info=true"));
    previousHandler = qInstallMessageHandler(noteLogLine);
    CaptureController& controller = CaptureController::shared();
    HotkeyCenter& hotkeys = HotkeyCenter::shared();
    hotkeys.handler = [&controller](HotkeyAction action) {
        if (action == HotkeyAction::captureArea)
            controller.start(CaptureMode::area, std::nullopt);
    };
    hotkeys.registerAll();
    if (!hotkeys.isRegistered(HotkeyAction::captureArea)) {
        state.SkipWithError("the area hotkey could not be registered");
        return;
    }
    SyntheticInput& input = SyntheticInput::shared();
    // The launch warm-up: the pool, the chrome and the grab path.
    runUntil([] { return false; }, 2500);
    const std::shared_ptr<std::atomic<int>> indexed
        = indexQueue > 0 ? queueIndexWork(screenSize, indexQueue) : nullptr;
    // The index has its engine and is reading when the first press comes.
    if (indexed)
        runUntil([] { return false; }, 1500);

    const auto press = [&]() -> long long {
        {
            QMutexLocker lock(&firstDrawMutex);
            firstDrawMs = -1;
        }
        input.pressKey(21, Qt::MetaModifier);
        const bool drawn = runUntil(
            [] {
                QMutexLocker lock(&firstDrawMutex);
                return firstDrawMs >= 0;
            },
            5000);
        runUntil([] { return false; }, 60);
        input.pressKey(53, Qt::NoModifier);
        runUntil([&] { return !controller.isBusy(); }, 5000);
        runUntil([] { return false; }, 150);
        QMutexLocker lock(&firstDrawMutex);
        return drawn ? firstDrawMs : -1;
    };
    press();

    std::vector<double> times;
    for (auto _ : state) {
        const long long ms = press();
        if (ms < 0) {
            state.SkipWithError("no first draw");
            break;
        }
        times.push_back(ms / 1000.0);
        state.SetIterationTime(ms / 1000.0);
    }
    qInstallMessageHandler(previousHandler);
    hotkeys.unregisterAll();
    if (indexed) {
        // Presses after the queue ran dry would measure an idle index.
        state.counters["indexed_during"] = indexed->load();
        if (*indexed >= indexQueue)
            state.SkipWithError("the index finished its queue before the last press");
        // The rest of the queue is dropped; a reading under way finishes.
        TextEngine::indexQueue().clear();
        TextEngine::indexQueue().waitForDone();
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2] * 1000.0;
    state.counters["max_ms"] = times.empty() ? 0 : times.back() * 1000.0;
}

void overlayFirstDraw1080p(benchmark::State& state)
{
    overlayFirstDraw(state, QSize(1920, 1080));
}

void overlayFirstDraw2160p(benchmark::State& state)
{
    overlayFirstDraw(state, QSize(3840, 2160));
}

void overlayFirstDraw1080pIndexBusy(benchmark::State& state)
{
    overlayFirstDraw(state, QSize(1920, 1080), 40);
}

void overlayDragRepaint2160p(benchmark::State& state)
{
    if (!X11ScreenSource::isAvailable() || X11ScreenSource::rootSize() != QSize(3840, 2160)) {
        state.SkipWithError("needs an X screen of exactly 3840 × 2160");
        return;
    }
    AppSettings::shared().setSeenCaptureHint(true);
    QList<ScreenTarget> targets = ScreenTarget::all();
    QImage frozen(3840, 2160, QImage::Format_RGB32);
    for (int y = 0; y < frozen.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(frozen.scanLine(y));
        for (int x = 0; x < frozen.width(); ++x)
            line[x] = qRgb((x * 7) & 0xff, (y * 3) & 0xff, ((x + y) >> 4) & 0xff);
    }
    targets[0].frozen = frozen;
    auto* surface = new DesktopOverlaySurface;
    auto session = std::make_shared<OverlaySession>(
        targets, OverlayPurpose::image(CaptureMode::area), ChromeModel::shared(), true,
        [](const OverlayOutcome&) {}, OverlaySession::Services::standard(),
        std::unique_ptr<OverlaySurface>(surface));
    session->begin();
    runUntil([] { return false; }, 500);
    OverlayWindow* window = surface->window(0);
    const QPointF origin = targets[0].cgFrame.topLeft();
    session->mouseDown(1, OverlayModifier::option, origin + QPointF(400, 300));
    session->keyDown(OverlayKey::l, 0, false); // the loupe on, as it is while choosing an area
    QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
    runUntil([] { return false; }, 200);

    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        ++step;
        const QPointF p = origin + QPointF(1200 + (step % 200) * 7, 800 + (step % 130) * 5);
        QElapsedTimer timer;
        timer.start();
        session->mouseDragged(OverlayModifier::option, p);
        QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
        const double seconds = timer.nsecsElapsed() / 1e9;
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    session->end(OverlayOutcome::cancel(session->purpose()));
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2] * 1000.0;
    state.counters["max_ms"] = times.empty() ? 0 : times.back() * 1000.0;
}

} // namespace

BENCHMARK(overlayFirstDraw1080p)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(overlayFirstDraw2160p)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(overlayFirstDraw1080pIndexBusy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(overlayDragRepaint2160p)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
