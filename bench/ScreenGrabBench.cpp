// The grab of every monitor is the first step after the area hotkey. A 1080p monitor should take
// no more than a few milliseconds through shared memory. Needs an X server in DISPLAY whose screen
// is at least as large as the grab (e.g. Xvfb -screen 0 3840x2160x24).
#include "Platform/MemoryRelief.h"
#include "Platform/X11ScreenSource.h"

#include <QImage>
#include <benchmark/benchmark.h>

namespace {

// `cold`: each grab comes after the text index gave the warm capture memory back before a page
// analysis, as the first capture after an index reading does. The shared segment is not part of it:
// a fresh one took 80 ms at 1080p and 260-320 ms at 4K on a virtual machine (its pages are faulted
// in one by one by the server and by us), where fresh image pages cost about a millisecond.
void grab(benchmark::State& state, QSize size, X11ScreenSource::Method method, bool cold = false)
{
    if (!X11ScreenSource::isAvailable()) {
        state.SkipWithError("no X server");
        return;
    }
    const QSize root = X11ScreenSource::rootSize();
    if (root.width() < size.width() || root.height() < size.height()) {
        state.SkipWithError("the X screen is smaller than the grab");
        return;
    }
    if (method == X11ScreenSource::Method::sharedMemory && !X11ScreenSource::hasSharedMemory()) {
        state.SkipWithError("the X server offers no shared memory");
        return;
    }
    const QRect rect(QPoint(0, 0), size);
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            MemoryRelief::releaseAll();
            state.ResumeTiming();
        }
        QImage image = X11ScreenSource::grab(rect, method);
        if (image.isNull()) {
            state.SkipWithError("grab failed");
            return;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size.width() * size.height() * 4);
}

void sharedMemory1080p(benchmark::State& state)
{
    grab(state, QSize(1920, 1080), X11ScreenSource::Method::sharedMemory);
}
void getImage1080p(benchmark::State& state)
{
    grab(state, QSize(1920, 1080), X11ScreenSource::Method::getImage);
}
void sharedMemory2160p(benchmark::State& state)
{
    grab(state, QSize(3840, 2160), X11ScreenSource::Method::sharedMemory);
}
void getImage2160p(benchmark::State& state)
{
    grab(state, QSize(3840, 2160), X11ScreenSource::Method::getImage);
}
void sharedMemory1080pAfterTheIndexRead(benchmark::State& state)
{
    grab(state, QSize(1920, 1080), X11ScreenSource::Method::sharedMemory, true);
}
void sharedMemory2160pAfterTheIndexRead(benchmark::State& state)
{
    grab(state, QSize(3840, 2160), X11ScreenSource::Method::sharedMemory, true);
}

} // namespace

BENCHMARK(sharedMemory1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(getImage1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(sharedMemory2160p)->Unit(benchmark::kMillisecond);
BENCHMARK(getImage2160p)->Unit(benchmark::kMillisecond);
BENCHMARK(sharedMemory1080pAfterTheIndexRead)->Unit(benchmark::kMillisecond);
BENCHMARK(sharedMemory2160pAfterTheIndexRead)->Unit(benchmark::kMillisecond);
