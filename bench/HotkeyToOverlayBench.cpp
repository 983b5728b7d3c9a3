// From the area hotkey press to the moment the selection overlay is asked to open over the frozen
// screens: the busy check, the context, the freeze of every monitor and the hand-over. Targets: a
// median under 80 ms at 1920 × 1080 and under 150 ms at 3840 × 2160 with nothing of ours on the
// screen; with Home open (it leaves the screen for the grab, and the window beneath draws that area
// again) or a pin open, under 50 ms and under 100 ms; with Home open over a window that never draws
// (the server paints its background), under 25 ms at 1920 × 1080. Needs an X server in DISPLAY with exactly
// that screen size (Xvfb -screen 0 3840x2160x24 for the second), with a window manager for the
// cases with windows.
#include "KivCapture/CaptureController.h"
#include "KivFloat/PinWindow/PinWindow.h"
#include "KivKit/Screen/ScreenPermission.h"
#include "Platform/SystemUptime.h"
#include "Platform/X11OwnWindows.h"
#include "Platform/X11ScreenSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Notes when it is asked to open, and with how many frozen screens; then cancels at once.
class TimingHost : public OverlayHost {
public:
    class Session : public OverlaySessionLink {
    public:
        explicit Session(Request request)
            : request(std::move(request))
        { }
        void begin() override { end(OverlayOutcome::cancel(request.purpose)); }
        OverlayPurpose purpose() const override { return request.purpose; }
        bool hasEnded() const override { return ended; }
        void setFrozenImage(quint32, const QImage&) override { }
        void noteFrozenAtOpen() override { }
        void end(const OverlayOutcome& outcome) override
        {
            if (std::exchange(ended, true))
                return;
            if (const auto finish = request.onFinish)
                finish(outcome);
        }
        Request request;
        bool ended = false;
    };

    std::shared_ptr<OverlaySessionLink> create(Request request) override
    {
        openedAt = SystemUptime::seconds();
        frozen = static_cast<int>(std::count_if(request.targets.begin(), request.targets.end(),
            [](const ScreenTarget& target) { return target.frozen.has_value(); }));
        screens = static_cast<int>(request.targets.size());
        return std::make_shared<Session>(std::move(request));
    }

    double openedAt = 0;
    int frozen = 0;
    int screens = 0;
};

// What is on the screen when the hotkey is pressed.
enum class Scene { nothingOfOurs, homeOpen, homeOverSilentWindow, pinOpen };

// Another program's window that never draws: the server paints its background whenever it is
// uncovered (a plain window, or a program that is busy or hung). Lives on a connection of its own.
class SilentWindow {
public:
    explicit SilentWindow(const QRect& geometry)
    {
        c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        window = xcb_generate_id(c);
        const uint32_t values[] = { 0x406080 };
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<int16_t>(geometry.x()),
            static_cast<int16_t>(geometry.y()), static_cast<uint16_t>(geometry.width()),
            static_cast<uint16_t>(geometry.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
            XCB_CW_BACK_PIXEL, values);
        xcb_map_window(c, window);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    ~SilentWindow() { xcb_disconnect(c); }
    SilentWindow(const SilentWindow&) = delete;
    SilentWindow& operator=(const SilentWindow&) = delete;

private:
    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;
};

// Another program's window, busy with detail, that draws again whatever Home uncovers.
class Beneath : public QWidget {
protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        for (const QRect& rect : event->region()) {
            for (int y = rect.top() - rect.top() % 16; y <= rect.bottom(); y += 16) {
                for (int x = rect.left() - rect.left() % 16; x <= rect.right(); x += 16)
                    painter.fillRect(x, y, 16, 16, QColor::fromHsv((x + y) % 360, 120, 230));
            }
        }
    }
};

struct Windows {
    std::unique_ptr<Beneath> beneath;
    std::unique_ptr<SilentWindow> silent;
    std::unique_ptr<QWidget> home;
    std::unique_ptr<PinWindow> pin;
};

bool exposed(QWidget* widget)
{
    QElapsedTimer limit;
    limit.start();
    while (!(widget->windowHandle() && widget->windowHandle()->isExposed()) && limit.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return widget->windowHandle() && widget->windowHandle()->isExposed();
}

Windows openWindows(Scene scene)
{
    Windows windows;
    if (scene == Scene::nothingOfOurs)
        return windows;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    if (scene == Scene::homeOverSilentWindow) {
        windows.silent = std::make_unique<SilentWindow>(screen.adjusted(40, 60, -40, -40));
    } else {
        windows.beneath = std::make_unique<Beneath>();
        windows.beneath->setGeometry(screen.adjusted(40, 60, -40, -40));
        windows.beneath->show();
        exposed(windows.beneath.get());
    }
    if (scene == Scene::homeOpen || scene == Scene::homeOverSilentWindow) {
        // Home as the capture sees it: a titled window of its size, never part of a capture.
        windows.home = std::make_unique<QWidget>();
        windows.home->setWindowTitle(QStringLiteral("Vantle"));
        windows.home->resize(820, 674);
        windows.home->move(screen.center() - QPoint(410, 337));
        windows.home->winId();
        X11OwnWindows::setExcludedFromCapture(windows.home->windowHandle(), true);
        windows.home->show();
        exposed(windows.home.get());
    } else {
        QImage image(640, 400, QImage::Format_RGB32);
        image.fill(QColor(40, 90, 160));
        PinWindow::Environment environment;
        environment.animate = false;
        environment.pointer = [screen] { return QPointF(screen.center()); };
        windows.pin = std::make_unique<PinWindow>(image, 1, 1, environment);
        windows.pin->showIn(QRectF(screen));
        exposed(windows.pin.get());
    }
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return windows;
}

void hotkeyToOverlay(benchmark::State& state, QSize screenSize, Scene scene = Scene::nothingOfOurs)
{
    if (!X11ScreenSource::isAvailable() || X11ScreenSource::rootSize() != screenSize) {
        state.SkipWithError("needs an X screen of exactly this size");
        return;
    }
    const Windows windows = openWindows(scene);
    ScreenPermission::resetProbe();
    TimingHost host;
    double pressedAt = 0;
    CaptureController::Services services = CaptureController::Services::standard();
    services.overlay = &host;
    services.lastPressUptime = [&pressedAt] { return pressedAt; };
    services.keptOwnWindows = [](bool) { return QSet<quint32> {}; };
    CaptureController controller(services);

    const auto capture = [&]() -> double {
        if (windows.home) {
            // Home in front of the window beneath at every press, as the user left it.
            windows.home->raise();
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 30)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        host.openedAt = 0;
        pressedAt = SystemUptime::seconds();
        controller.start(CaptureMode::area, std::nullopt);
        QElapsedTimer limit;
        limit.start();
        while ((host.openedAt == 0 || controller.isBusy()) && limit.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return host.openedAt > 0 ? host.openedAt - pressedAt : -1;
    };
    // The first grabs of a size set up the shared memory (what the launch warm-up does): warm until
    // two overlays in a row open over frozen screens.
    for (int i = 0, inARow = 0; i < 20 && inARow < 2; ++i)
        inARow = capture() >= 0 && host.frozen == host.screens ? inARow + 1 : 0;

    std::vector<double> times;
    for (auto _ : state) {
        const double seconds = capture();
        if (seconds < 0 || host.frozen != host.screens) {
            state.SkipWithError("the overlay opened without frozen screens");
            return;
        }
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2] * 1000.0;
    state.counters["max_ms"] = times.empty() ? 0 : times.back() * 1000.0;
}

void hotkeyToOverlay1080p(benchmark::State& state)
{
    hotkeyToOverlay(state, QSize(1920, 1080));
}

void hotkeyToOverlay2160p(benchmark::State& state)
{
    hotkeyToOverlay(state, QSize(3840, 2160));
}

void hotkeyToOverlay1080pHomeOpen(benchmark::State& state)
{
    hotkeyToOverlay(state, QSize(1920, 1080), Scene::homeOpen);
}

void hotkeyToOverlay2160pHomeOpen(benchmark::State& state)
{
    hotkeyToOverlay(state, QSize(3840, 2160), Scene::homeOpen);
}

void hotkeyToOverlay1080pHomeOverSilentWindow(benchmark::State& state)
{
    hotkeyToOverlay(state, QSize(1920, 1080), Scene::homeOverSilentWindow);
}

void hotkeyToOverlay1080pPinOpen(benchmark::State& state)
{
    hotkeyToOverlay(state, QSize(1920, 1080), Scene::pinOpen);
}

void hotkeyToOverlay2160pPinOpen(benchmark::State& state)
{
    hotkeyToOverlay(state, QSize(3840, 2160), Scene::pinOpen);
}

} // namespace

BENCHMARK(hotkeyToOverlay1080p)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(hotkeyToOverlay2160p)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(hotkeyToOverlay1080pHomeOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(hotkeyToOverlay2160pHomeOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(hotkeyToOverlay1080pHomeOverSilentWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK(hotkeyToOverlay1080pPinOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(hotkeyToOverlay2160pPinOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
