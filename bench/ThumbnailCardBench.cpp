// The thumbnail card: from the hand-over of a shot to the card on screen (target: a median under
// 30 ms), and the start of a drag-out of an unsaved 1920 × 1080 shot once the card has shown for
// 1 s, from the move past the 3-point threshold to the drag's own event loop (target: under 50 ms).
// Runs on the X server in DISPLAY when there is one, else on the offscreen platform.
#include "BenchImages.h"
#include "BenchTimes.h"
#include "KivFloat/ThumbnailCard/ThumbnailCard.h"
#include "KivFloat/ThumbnailCard/ThumbnailItem.h"
#include "KivFloat/ThumbnailCard/ThumbnailStack.h"
#include "KivFloat/ThumbnailCard/ThumbnailToast.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/HUDPanel.h"

#include <QCoreApplication>
#include <QDrag>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

ShotPtr unsavedShot(int width, int height)
{
    return std::make_shared<Shot>(BenchImages::uiLike(width, height), 1.0);
}

// Runs events until `done` holds or `limitMs` passed; whether it holds.
bool pumpUntil(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    return done();
}

void pumpFor(int ms)
{
    pumpUntil([] { return false; }, ms);
}

void closeEveryCard()
{
    ThumbnailStack::shared().closeAll();
    pumpUntil([] { return ThumbnailStack::shared().items().isEmpty(); }, 3000);
}

void BM_CardOnScreenAfterShowThumbnail(benchmark::State& state)
{
    AppSettings::shared().setImageFormat(ImageFormatChoice::png);
    const ShotPtr shot = unsavedShot(1920, 1080);
    const auto cardOnScreen = [&]() -> double {
        QElapsedTimer clock;
        clock.start();
        ThumbnailToast::show(shot);
        const bool shown = pumpUntil(
            [] {
                const QList<ThumbnailItem*> cards = ThumbnailStack::shared().items();
                if (cards.isEmpty())
                    return false;
                const QWindow* window = cards.last()->panel()->windowHandle();
                return window && window->isExposed();
            },
            3000);
        const double seconds = clock.nsecsElapsed() / 1e9;
        closeEveryCard();
        return shown ? seconds : -1;
    };
    // The first card loads fonts and icons once per run.
    cardOnScreen();
    std::vector<double> times;
    for (auto _ : state) {
        const double seconds = cardOnScreen();
        if (seconds < 0) {
            state.SkipWithError("the card never came on screen");
            return;
        }
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    BenchTimes::report(state, times);
}
BENCHMARK(BM_CardOnScreenAfterShowThumbnail)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_DragStartOfUnsavedShot(benchmark::State& state)
{
    AppSettings::shared().setImageFormat(ImageFormatChoice::png);
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        ThumbnailItem::Environment environment;
        environment.pointer = [] { return QPoint(-1, -1); };
        environment.visibleFrame = [] { return QRect(0, 0, 1920, 1080); };
        environment.animate = false;
        auto* item = new ThumbnailItem(unsavedShot(1920, 1080), environment);
        item->present(QPoint(1580, 800));
        pumpFor(1000);
        auto* card = qobject_cast<ThumbnailCard*>(item->panel()->content());
        if (!card) {
            state.SkipWithError("no card view");
            return;
        }
        const QPointF down = card->thumbnailRowRect().center();
        const QPointF past = down + QPointF(4, 0);

        // The first event the drag's own loop runs stops the clock and cancels the drag.
        QElapsedTimer clock;
        double seconds = -1;
        QTimer::singleShot(0, card, [&] {
            seconds = clock.nsecsElapsed() / 1e9;
            QDrag::cancel();
        });
        QMouseEvent press(QEvent::MouseButtonPress, down, card->mapToGlobal(down), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QMouseEvent move(
            QEvent::MouseMove, past, card->mapToGlobal(past), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(card, &press);
        state.ResumeTiming();
        clock.start();
        QCoreApplication::sendEvent(card, &move);
        state.PauseTiming();
        const bool inDragLoop = seconds >= 0;
        pumpUntil([&] { return seconds >= 0; }, 2000);
        item->close();
        pumpUntil([] { return false; }, 200);
        state.ResumeTiming();
        if (!inDragLoop) {
            state.SkipWithError("the drag did not start");
            return;
        }
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    BenchTimes::report(state, times);
}
BENCHMARK(BM_DragStartOfUnsavedShot)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
