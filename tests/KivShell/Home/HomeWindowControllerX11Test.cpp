// A capture started from Home on a real X server: Home must be gone from the screen before the
// capture reads it, so the pixels where it stood are the desktop's own.
#include "KivShell/Home/HomeWindowController.h"

#include "KivShell/Home/HomeModel.h"
#include "Platform/X11OwnWindows.h"
#include "Platform/X11ScreenSource.h"

#include "TestDesktop.h"
#include "TestSupport.h"

#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

TEST(HomeWindowControllerX11, ACaptureStartedFromHomeNeverSeesIt)
{
    TestDesktop::Background background;
    HomeModel::Sources sources;
    sources.granted = [] { return true; };
    sources.launchAtLogin = [] { return false; };
    sources.recentHistory = [] { return QList<HistoryEntry>(); };
    sources.recentTexts = [] { return QList<RecentTextItem>(); };
    HomeWindowController::Options options;
    options.model = std::make_unique<HomeModel>(sources);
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

} // namespace
