// A capture started from Home on a real X server: Home must be gone from the screen before the
// capture reads it, so the pixels where it stood are the desktop's own.
#include "KivShell/Home/HomeWindowController.h"

#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Language/Lang.h"
#include "KivShell/Home/HomeCaptureTile.h"
#include "KivShell/Home/HomeModel.h"
#include "KivShell/Home/HomeView.h"
#include "KivShell/Settings/ShortcutRecorder.h"
#include "Platform/GlobalKeyGrabber.h"
#include "Platform/UserDefaults.h"
#include "Platform/X11OwnWindows.h"
#include "Platform/X11ScreenSource.h"

#include "TestDesktop.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<HomeModel> emptyHomeModel()
{
    HomeModel::Sources sources;
    sources.granted = [] { return true; };
    sources.launchAtLogin = [] { return false; };
    sources.recentHistory = [] { return QList<HistoryEntry>(); };
    sources.recentTexts = [] { return QList<RecentTextItem>(); };
    return std::make_unique<HomeModel>(sources);
}

TEST(HomeWindowControllerX11, ACaptureStartedFromHomeNeverSeesIt)
{
    TestDesktop::Background background;
    HomeWindowController::Options options;
    options.model = emptyHomeModel();
    HomeWindowController controller(std::move(options));
    controller.show();
    QWidget* window = controller.window();
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return window->isVisible() && window->windowHandle()->isExposed(); }));
    EXPECT_TRUE(X11OwnWindows::isExcludedFromCapture(window->windowHandle()));
    const QRect frame = window->frameGeometry().intersected(QRect(QPoint(0, 0), background.rootSize()));
    ASSERT_FALSE(frame.isEmpty());
    // While Home is up, the screen shows it.
    TestSupport::waitUntil([&] {
        return TestDesktop::firstDifference(X11ScreenSource::grab(frame, X11ScreenSource::Method::getImage),
                   TestDesktop::pattern(frame))
            != "";
    });
    ASSERT_NE(TestDesktop::firstDifference(X11ScreenSource::grab(frame, X11ScreenSource::Method::getImage),
                  TestDesktop::pattern(frame)),
        "");

    std::optional<QImage> seen;
    controller.closeThenRun([&] { seen = X11ScreenSource::grab(frame, X11ScreenSource::Method::getImage); });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return seen.has_value(); }));
    EXPECT_FALSE(controller.isVisible());
    EXPECT_EQ(TestDesktop::firstDifference(*seen, TestDesktop::pattern(frame)), "");
}

// A tile's key part records through the real recorder: the combination pressed on the keyboard is
// stored and grabbed at once; the old one fires no more.
TEST(HomeWindowControllerX11, ATilesKeyPartRecordsANewShortcutThatFiresAtOnce)
{
    Lang::shared().setCurrent(AppLanguage::en);
    QTemporaryDir dir;
    UserDefaults store(dir.filePath(QStringLiteral("defaults.json")));
    HotkeyCenter center(store, GlobalKeyGrabber::createDefault());
    std::vector<HotkeyAction> pressed;
    center.handler = [&](HotkeyAction action) { pressed.push_back(action); };
    center.registerAll();
    HomeWindowController::Options options;
    options.model = emptyHomeModel();
    options.hotkeys = &center;
    HomeWindowController controller(std::move(options));
    controller.show();
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return QGuiApplication::focusWindow() == controller.window()->windowHandle(); }));
    const auto areaTile = [&]() -> HomeCaptureTile* {
        for (QWidget* widget : controller.view()->captureTiles()->tiles()) {
            auto* tile = qobject_cast<HomeCaptureTile*>(widget);
            if (tile && tile->state().action == HotkeyAction::captureArea)
                return tile;
        }
        return nullptr;
    };
    const auto key = [](const char* keys) {
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), { "key", "--clearmodifiers", keys }), 0);
    };
    const auto fired = [&]() {
        TestSupport::waitUntil([&] { return !pressed.empty(); }, std::chrono::milliseconds(1000));
        return std::exchange(pressed, {});
    };

    ASSERT_TRUE(areaTile());
    areaTile()->keyPart()->click();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return areaTile() && areaTile()->state().recording; }));
    EXPECT_TRUE(center.isPaused());
    key("super+shift+7");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return areaTile() && !areaTile()->state().recording; }));
    TestSupport::drainMainQueue();
    EXPECT_EQ(store.stringValue(QStringLiteral("hotkey.captureArea")), QStringLiteral("26:1179648"));
    EXPECT_FALSE(center.isPaused());
    // The tiles show the application's own hotkeys; here it is the hint that says recording is over.
    EXPECT_EQ(controller.view()->captureTiles()->hintText(), QStringLiteral("Click a shortcut to change it"));
    key("super+shift+7");
    EXPECT_EQ(fired(), std::vector<HotkeyAction> { HotkeyAction::captureArea });
    key("super+4");
    EXPECT_TRUE(fired().empty()) << "the old combination is free again";

    // A press without a modifier is refused with the hint under the tiles, and nothing changes.
    areaTile()->keyPart()->click();
    key("7");
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        return controller.view()->captureTiles()->hintText() == ShortcutRecorder::needsModifierText();
    }));
    controller.close();
    EXPECT_FALSE(center.isPaused());
    EXPECT_EQ(store.stringValue(QStringLiteral("hotkey.captureArea")), QStringLiteral("26:1179648"));
}

} // namespace
