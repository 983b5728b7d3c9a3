// An editor window's keep-above state on a real X server under a window manager: the setting puts
// the window there and takes it away, and a change of any other setting leaves the window as the
// user last set it through the window manager.
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"

#include "KivKit/Kiv.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/X11WindowAbove.h"
#include "TestSupport.h"
#include "tests/KivEditor/support/EditorFixtures.h"

#include <QApplication>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class EditorKeepAboveX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        Kiv::shared().toast = [](const QString&, std::optional<QString>, KivMood) {};
        AppSettings::shared().setEditorAlwaysOnTop(false);
    }

    void TearDown() override
    {
        AppSettings::shared().setEditorAlwaysOnTop(false);
        AppSettings::shared().setCloseAfterExport(closeAfterExport);
        EditorWindowController::finishClosingJobs();
        TestSupport::drainMainQueue();
        Kiv::shared().toast = {};
        EditorWindowController::resetShared();
    }

    static bool above(QWidget* window, bool expected)
    {
        return TestSupport::waitUntil([&] { return X11WindowAbove::isAbove(window) == expected; }, 3s);
    }

    const bool closeAfterExport = AppSettings::shared().closeAfterExport();
};

TEST_F(EditorKeepAboveX11Test, OnlyTheSettingItselfMovesTheWindowsKeepAboveState)
{
    EditorWindowController* editor = EditorWindowController::openShot(EditorFixtures::makeShot(400, 300));
    QWidget* window = editor->window();
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return window->windowHandle() && window->windowHandle()->isExposed(); }, 5s));
    TestSupport::waitUntil([] { return false; }, 300ms);

    AppSettings::shared().setEditorAlwaysOnTop(true);
    ASSERT_TRUE(above(window, true));

    // The user takes it down through the window manager's menu; then another setting changes.
    X11WindowAbove::set(window, false);
    ASSERT_TRUE(above(window, false));
    AppSettings::shared().setCloseAfterExport(!closeAfterExport);
    TestSupport::waitUntil([] { return false; }, 300ms);
    TestSupport::drainMainQueue();
    EXPECT_FALSE(X11WindowAbove::isAbove(window));

    // The setting turned off and on again still takes the window up.
    AppSettings::shared().setEditorAlwaysOnTop(false);
    TestSupport::drainMainQueue();
    AppSettings::shared().setEditorAlwaysOnTop(true);
    EXPECT_TRUE(above(window, true));
    AppSettings::shared().setEditorAlwaysOnTop(false);
    EXPECT_TRUE(above(window, false));
}

} // namespace
