// The grab of every monitor is the first step after the area hotkey. A 1080p monitor should take
// no more than a few milliseconds through shared memory. Needs an X server in DISPLAY whose screen
// is at least as large as the grab (e.g. Xvfb -screen 0 3840x2160x24).
#include "Platform/X11ScreenSource.h"

#include <QImage>
#include <benchmark/benchmark.h>

namespace {

void grab(benchmark::State& state, QSize size, X11ScreenSource::Method method)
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

} // namespace

BENCHMARK(sharedMemory1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(getImage1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(sharedMemory2160p)->Unit(benchmark::kMillisecond);
BENCHMARK(getImage2160p)->Unit(benchmark::kMillisecond);
