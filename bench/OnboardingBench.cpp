// The onboarding window: from creating it to its first painted frame on screen, and a language
// switch on the first step until the rebuilt window has painted again. Targets: medians under 120
// and 40 ms. The program's settings live in a private folder for the run.
#include "BenchTimes.h"
#include "KivKit/Language/Lang.h"
#include "KivShell/Onboarding/WelcomeView.h"
#include "KivShell/Onboarding/WelcomeWindowController.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Notes when any widget inside the view has painted.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Runs the event loop until the watched view has painted (at most 5 s); whether it did.
bool untilPainted(PaintWatch& watch)
{
    QElapsedTimer limit;
    limit.start();
    while (!watch.painted && limit.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return watch.painted;
}

WelcomeWindowController::Services services(UserDefaults& store)
{
    WelcomeWindowController::Services s = WelcomeWindowController::Services::standard();
    s.defaults = &store;
    s.showHint = [](double) {};
    return s;
}

void BM_WelcomeWindowToFirstPaint(benchmark::State& state)
{
    QTemporaryDir folder;
    UserDefaults::setStandardFile(folder.filePath(QStringLiteral("defaults.json")));
    UserDefaults store(folder.filePath(QStringLiteral("welcome.json")));
    Lang::shared().setCurrent(AppLanguage::en);
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto controller = std::make_unique<WelcomeWindowController>(services(store));
        controller->show(0);
        PaintWatch watch;
        controller->view()->installEventFilter(&watch);
        const bool painted = untilPainted(watch);
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (!painted) {
            state.SkipWithError("the window never painted");
            return;
        }
        state.SetIterationTime(seconds);
        times.push_back(seconds);
        controller->view()->removeEventFilter(&watch);
        controller.reset();
        QCoreApplication::processEvents();
    }
    BenchTimes::report(state, times);
}
BENCHMARK(BM_WelcomeWindowToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_WelcomeLanguageSwitch(benchmark::State& state)
{
    QTemporaryDir folder;
    UserDefaults::setStandardFile(folder.filePath(QStringLiteral("defaults.json")));
    UserDefaults store(folder.filePath(QStringLiteral("welcome.json")));
    Lang::shared().setCurrent(AppLanguage::en);
    WelcomeWindowController controller(services(store));
    controller.show(0);
    PaintWatch watch;
    controller.view()->installEventFilter(&watch);
    untilPainted(watch);
    std::vector<double> times;
    bool vietnamese = false;
    for (auto _ : state) {
        vietnamese = !vietnamese;
        watch.painted = false;
        QElapsedTimer timer;
        timer.start();
        Lang::shared().setCurrent(vietnamese ? AppLanguage::vi : AppLanguage::en);
        // The rebuild runs on the next turn and the paint after it.
        while ((controller.view()->isRebuildPending() || !watch.painted) && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (controller.view()->isRebuildPending() || !watch.painted) {
            state.SkipWithError("the window never painted again");
            return;
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
    Lang::shared().setCurrent(AppLanguage::en);
    BenchTimes::report(state, times);
}
BENCHMARK(BM_WelcomeLanguageSwitch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
