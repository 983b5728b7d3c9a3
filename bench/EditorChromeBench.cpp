// The editor's chrome on a 3840 × 2160 shot: a readout change during a canvas drag, a tool switch,
// the rebuild after a language change, and the More popover to its first paint.
#include "KivEditor/EditorChrome/CanvasArea.h"
#include "KivEditor/EditorChrome/ChromePopover.h"
#include "KivEditor/EditorChrome/CoordinateHUD.h"
#include "KivEditor/EditorChrome/EditorRootView.h"
#include "KivEditor/EditorChrome/EditorToolRow.h"
#include "KivEditor/EditorChrome/LangObserver.h"
#include "KivEditor/EditorWindow/EditorCanvasAccess.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Runtime/KitClock.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace EditorChromeBenchLocal {

// One open editor whose chrome is on screen, built and shown once for every benchmark.
struct Editor {
    EditorWindowController* controller = nullptr;
    EditorRootView* root = nullptr;

    Editor()
    {
        Kiv::shared().toast = [](const QString&, std::optional<QString>, KivMood) {};
        QImage image(3840, 2160, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(246, 247, 249));
        QPainter painter(&image);
        for (int y = 40; y < 2160; y += 28)
            painter.fillRect(QRect(40, y, 1900 + (y * 7) % 1200, 12), QColor(40, 44, 52));
        painter.end();
        controller = EditorWindowController::openShot(std::make_shared<Shot>(image, 2.0));
        root = controller->window()->findChild<EditorRootView*>();
        if (!root) {
            root = new EditorRootView(controller->model(), controller->canvas().widget(),
                LangObserver::shared(), KitClock::system());
            root->resize(1400, 900);
            root->show();
        }
        settle();
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
};

Editor& editor()
{
    static Editor shared;
    return shared;
}

} // namespace EditorChromeBenchLocal

// The pointer moves one pixel: the coordinate readout re-reads and repaints.
static void BM_ReadoutChange(benchmark::State& state)
{
    auto& e = EditorChromeBenchLocal::editor();
    EditorReadoutModel& readouts = e.controller->model().readouts();
    int x = 0;
    for (auto _ : state) {
        readouts.setCursor(QPointF(100 + (++x % 400), 200));
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ReadoutChange)->Unit(benchmark::kMillisecond);

// A tool switch: the whole chrome re-reads the model and repaints what changed.
static void BM_ToolSwitch(benchmark::State& state)
{
    auto& e = EditorChromeBenchLocal::editor();
    EditorModel& model = e.controller->model();
    int i = 0;
    for (auto _ : state) {
        model.setTool(++i % 2 ? EditorTool::rect : EditorTool::arrow);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ToolSwitch)->Unit(benchmark::kMillisecond);

// The interface language changes: the chrome is built again and painted.
static void BM_LanguageRebuild(benchmark::State& state)
{
    auto& e = EditorChromeBenchLocal::editor();
    int i = 0;
    for (auto _ : state) {
        Lang::shared().setCurrent(++i % 2 ? AppLanguage::vi : AppLanguage::en);
        QApplication::processEvents();
    }
    Lang::shared().setCurrent(AppLanguage::en);
    EditorChromeBenchLocal::Editor::settle();
    benchmark::DoNotOptimize(e.root);
}
BENCHMARK(BM_LanguageRebuild)->Unit(benchmark::kMillisecond);

// The More button's popover, from the click to its first paint.
static void BM_MorePopoverFirstPaint(benchmark::State& state)
{
    auto& e = EditorChromeBenchLocal::editor();
    for (auto _ : state) {
        EditorToolRow* row = e.root->toolRow();
        row->toggleMore();
        row->morePopover()->repaint();
        state.PauseTiming();
        row->morePopover()->close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MorePopoverFirstPaint)->Unit(benchmark::kMillisecond);
