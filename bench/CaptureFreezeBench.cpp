// The freeze of the screen through the capture engine: the first step after the area hotkey, and
// the one the overlay waits for. A 1920 × 1080 screen should freeze well under 20 ms once warm.
// Needs an X server in DISPLAY whose first screen has the size of the case (e.g. Xvfb -screen 0
// 1920x1080x24, and another with 3840x2160x24); the other case skips.
#include "KivCapture/CaptureEngine.h"
#include "KivCapture/DesktopScreenSource.h"
#include "Platform/MemoryRelief.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <benchmark/benchmark.h>

namespace {

// `onWorker`: as the running program freezes, on a worker thread while the main thread runs its
// event loop (the grab asks the main thread which of our windows are in the way). `afterTrim`: as
// the first grab after the program's memory trim (its allocator settings, the kept pixel memory
// and the heap given back before each grab).
void freeze(benchmark::State& state, QSize size, bool onWorker = false, bool afterTrim = false)
{
    // The freeze logs two lines per run; they would drown the report.
    QLoggingCategory::setFilterRules(QStringLiteral("app.vantle.capture.info=false"));
    const QList<ScreenTarget> targets = ScreenTarget::all();
    if (targets.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        state.SkipWithError("no screen");
        return;
    }
    const ScreenTarget target = targets.first();
    if (QSizeF(size) != target.cgFrame.size() * target.scale) {
        state.SkipWithError("the first screen has another size");
        return;
    }
    const std::shared_ptr<CaptureEngine> engine
        = CaptureEngine::create(std::make_shared<DesktopScreenSource>());
    // What the warm-up does at start: the cache filled and one grab of the screen's size.
    if (engine->freezeNow({ target }, true, {}).isEmpty()) {
        state.SkipWithError("the screen cannot be read");
        return;
    }
    if (afterTrim)
        MemoryRelief::configure();
    for (auto _ : state) {
        if (afterTrim) {
            state.PauseTiming();
            MemoryRelief::release();
            state.ResumeTiming();
        }
        FrozenImages images;
        if (onWorker) {
            bool done = false;
            engine->freeze({ target }, true, {}, [&](FrozenImages frozen) {
                images = std::move(frozen);
                done = true;
            });
            while (!done)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        } else {
            images = engine->freezeNow({ target }, true, {});
        }
        if (images.isEmpty()) {
            state.SkipWithError("freeze failed");
            return;
        }
        benchmark::DoNotOptimize(images.constBegin()->constBits());
    }
}

void freeze1920x1080(benchmark::State& state)
{
    freeze(state, QSize(1920, 1080));
}
void freeze3840x2160(benchmark::State& state)
{
    freeze(state, QSize(3840, 2160));
}
void freezeOnWorker1920x1080(benchmark::State& state)
{
    freeze(state, QSize(1920, 1080), true);
}
void freezeOnWorker3840x2160(benchmark::State& state)
{
    freeze(state, QSize(3840, 2160), true);
}

void freezeAfterTrim1920x1080(benchmark::State& state)
{
    freeze(state, QSize(1920, 1080), true, true);
}
void freezeAfterTrim3840x2160(benchmark::State& state)
{
    freeze(state, QSize(3840, 2160), true, true);
}

} // namespace

BENCHMARK(freeze1920x1080)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(freeze3840x2160)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(freezeOnWorker1920x1080)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(freezeOnWorker3840x2160)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
// Last: they change the allocator's settings for the rest of the process, as the program does.
BENCHMARK(freezeAfterTrim1920x1080)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(freezeAfterTrim3840x2160)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
