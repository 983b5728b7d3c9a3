// The settings window: the first show after the warm-up's off-screen layout (to the window on
// screen), a page switch, a language switch with the window open (to the redrawn window), and a
// recorded shortcut (stored, every hotkey grabbed again, refusals known). Targets: medians of 80,
// 16, 100 and 15 ms. The recording case needs an X server in DISPLAY for real grabs.
#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivShell/Settings/SettingsModel.h"
#include "KivShell/Settings/SettingsWindow.h"
#include "KivShell/Settings/SettingsWindowController.h"
#include "KivShell/Settings/ShortcutRecorder.h"
#include "Platform/GlobalKeyGrabber.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Runs everything posted so far, then paints whatever is dirty, so the time includes the redraw.
void settleAndPaint(QWidget& window)
{
    QCoreApplication::processEvents();
    window.repaint();
    QCoreApplication::processEvents();
}

void firstShow(benchmark::State& state)
{
    SettingsWindowController::prewarm();
    for (auto _ : state) {
        SettingsWindowController controller(SettingsWindowController::Environment {});
        QElapsedTimer timer;
        timer.start();
        controller.show();
        settleAndPaint(*controller.window());
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        controller.window()->hide();
    }
}
BENCHMARK(firstShow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->ReportAggregatesOnly(false);

void pageSwitch(benchmark::State& state)
{
    SettingsWindowController controller(SettingsWindowController::Environment {});
    controller.show();
    settleAndPaint(*controller.window());
    const SettingsTab pages[] = { SettingsTab::general, SettingsTab::keys, SettingsTab::save,
        SettingsTab::upload, SettingsTab::privacy, SettingsTab::automation, SettingsTab::about };
    int next = 1;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        controller.model().setTab(pages[next++ % 7]);
        settleAndPaint(*controller.window());
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    controller.window()->hide();
}
BENCHMARK(pageSwitch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(70);

void languageSwitch(benchmark::State& state)
{
    SettingsWindowController controller(SettingsWindowController::Environment {});
    controller.show(QStringLiteral("general"));
    settleAndPaint(*controller.window());
    bool vietnamese = false;
    for (auto _ : state) {
        vietnamese = !vietnamese;
        QElapsedTimer timer;
        timer.start();
        Lang::shared().setCurrent(vietnamese ? AppLanguage::vi : AppLanguage::en);
        settleAndPaint(*controller.window());
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    Lang::shared().setCurrent(AppLanguage::en);
    controller.window()->hide();
}
BENCHMARK(languageSwitch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void recordedShortcut(benchmark::State& state)
{
    QTemporaryDir dir;
    UserDefaults store(dir.filePath(QStringLiteral("defaults.json")));
    HotkeyCenter center(store, GlobalKeyGrabber::createDefault());
    center.registerAll();
    ShortcutRecorder recorder(&center);
    recorder.beep = [] {};
    bool seven = false;
    for (auto _ : state) {
        seven = !seven;
        recorder.start(HotkeyAction::captureArea);
        QElapsedTimer timer;
        timer.start();
        // Meta+Shift+7, then Meta+Shift+6 (no default holds either).
        recorder.handleKey(seven ? 26 : 22, KeyCombo::command | KeyCombo::shift, HotkeyAction::captureArea);
        benchmark::DoNotOptimize(center.failed().size());
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    center.resetAll();
    center.unregisterAll();
}
BENCHMARK(recordedShortcut)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
