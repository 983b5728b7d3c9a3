// From the colour hotkey to the inspector on screen: the freeze of every monitor, one full-screen
// window per monitor exposed, and the readout beside the pointer. Target: a median under 120 ms
// at 3840 × 2160; a second run leaves the grab out. Needs an X server in DISPLAY of exactly that
// size (Xvfb -screen 0 3840x2160x24).
#include "BenchTimes.h"
#include "KivFloat/InspectorView/ColorHUDView.h"
#include "KivFloat/InspectorView/InspectorView.h"
#include "KivFloat/InspectorView/InspectorWindow.h"
#include "KivFloat/InspectorView/ScreenInspector.h"
#include "KivKit/Screen/ScreenPermission.h"
#include "Platform/X11ScreenSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

bool inspectorOnScreen(const ScreenInspector& inspector)
{
    const QList<QPointer<InspectorWindow>>& windows = inspector.windows();
    if (windows.isEmpty())
        return false;
    bool readout = false;
    for (const QPointer<InspectorWindow>& window : windows) {
        if (!window || !window->windowHandle() || !window->windowHandle()->isExposed())
            return false;
        readout = readout || window->overlay()->readout()->isVisible();
    }
    return readout;
}

// The session from the press to the readout on screen; `services` decides how the screens freeze.
void hotkeyToInspector(benchmark::State& state, const ScreenInspector::Services& services)
{
    if (!X11ScreenSource::isAvailable() || X11ScreenSource::rootSize() != QSize(3840, 2160)) {
        state.SkipWithError("needs an X screen of exactly 3840 x 2160");
        return;
    }
    ScreenPermission::resetProbe();
    ScreenInspector inspector(services);
    const auto open = [&]() -> double {
        QElapsedTimer clock;
        clock.start();
        inspector.start();
        while (!inspectorOnScreen(inspector) && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        const double seconds = inspectorOnScreen(inspector) ? clock.nsecsElapsed() / 1e9 : -1;
        inspector.stop();
        // The windows go on the next turns of the event loop.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 150) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Without a running event loop deleteLater() would never happen: the application's
            // loop frees what a session leaves behind on its next turn.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return seconds;
    };
    // The first grabs of a size set up the shared memory, as the launch warm-up does.
    for (int i = 0; i < 3; ++i)
        open();

    std::vector<double> times;
    for (auto _ : state) {
        const double seconds = open();
        if (seconds < 0) {
            state.SkipWithError("the inspector did not come on screen");
            return;
        }
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    BenchTimes::report(state, times);
}

void BM_HotkeyToInspector2160p(benchmark::State& state)
{
    hotkeyToInspector(state, ScreenInspector::Services::standard());
}

// The same without the screen grab: the frozen image is at hand, so what remains is the session's
// own work (pixel copy, windows, readout).
void BM_FrozenToInspector2160p(benchmark::State& state)
{
    QImage frozen(3840, 2160, QImage::Format_RGB32);
    frozen.fill(QColor(0x2B, 0x3A, 0x67));
    ScreenInspector::Services services = ScreenInspector::Services::standard();
    services.freeze = [frozen](std::function<void(QList<ScreenInspector::FrozenScreen>)> completion) {
        completion({ ScreenInspector::FrozenScreen { QRect(0, 0, 3840, 2160), frozen, 0 } });
    };
    hotkeyToInspector(state, services);
}

} // namespace

BENCHMARK(BM_HotkeyToInspector2160p)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FrozenToInspector2160p)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
