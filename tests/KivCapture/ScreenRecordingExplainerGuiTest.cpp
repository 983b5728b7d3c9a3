// The screen-access explainer: one window, its two answers by keyboard, and its texts and look.
#include "KivCapture/PermissionExplainer.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/Appearance.h"
#include "TestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Drives a PermissionExplainer window and counts how often the callback handed to it runs. Each
// test shows the explainer, takes the window it hands out and sends keys straight to that window's
// focus proxy, so no keyboard focus is needed. Language and editor appearance are shared by the
// whole process, so English is set before each test and the light appearance is put back after it.
class ScreenRecordingExplainerGuiTest : public ::testing::Test {
protected:
    void SetUp() override { Lang::shared().setCurrent(AppLanguage::en); }
    void TearDown() override { AppSettings::shared().setEditorAppearance(EditorAppearance::light); }

    // A key press as the window receives it, at the view that handles the window's keys.
    static void press(QWidget* window, Qt::Key key)
    {
        QWidget* view = window->focusProxy();
        // A failed ASSERT returns from this helper only; the calling test goes on and fails at its
        // own checks.
        ASSERT_TRUE(view);
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }

    static QString label(QWidget* window, const char* name)
    {
        // A missing label reads as an empty text, so the comparison fails instead of dereferencing
        // null.
        const auto* found = window->findChild<QLabel*>(QString::fromLatin1(name));
        return found ? found->text() : QString();
    }

    int opened = 0;
    // The callback writes to opened, which is declared first and therefore outlives the explainer.
    PermissionExplainer explainer { [this] { ++opened; } };
};

TEST_F(ScreenRecordingExplainerGuiTest, ShowingTwiceBringsBackTheSameWindow)
{
    explainer.show();
    QWidget* first = explainer.window();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->width(), 440);
    first->close(); // the close button keeps the window
    explainer.show();
    EXPECT_EQ(explainer.window(), first);
    EXPECT_TRUE(first->isVisible());
}

TEST_F(ScreenRecordingExplainerGuiTest, ReturnOpensTheSettingsAndEscapeIsLaterBothClose)
{
    struct Row {
        Qt::Key key;
        int opened;
    };
    for (const Row row : { Row { Qt::Key_Return, 1 }, Row { Qt::Key_Escape, 0 } }) {
        SCOPED_TRACE(row.key);
        // Both rows share one explainer and one counter, so the count starts over for each key.
        opened = 0;
        explainer.show();
        // QPointer turns null when the widget is destroyed, which the last check of the row waits
        // for.
        QPointer<QWidget> window = explainer.window();
        ASSERT_TRUE(window);
        press(window, row.key);
        EXPECT_EQ(opened, row.opened);
        // The explainer lets go of its window at once, while the widget itself may be deleted a
        // little later.
        EXPECT_FALSE(explainer.window());
        EXPECT_TRUE(TestSupport::waitUntil([&] { return !window; }));
    }
}

TEST_F(ScreenRecordingExplainerGuiTest, TextsFollowTheLanguageWhileOpen)
{
    explainer.show();
    QWidget* window = explainer.window();
    EXPECT_EQ(label(window, "subtitle"), "Required to capture anything on screen");
    Lang::shared().setCurrent(AppLanguage::vi);
    EXPECT_EQ(label(window, "subtitle"), "Bắt buộc để chụp bất cứ thứ gì trên màn hình");
    EXPECT_EQ(label(window, "step3"), "Thoát và mở lại Vantle nếu hệ thống yêu cầu.");
    Lang::shared().setCurrent(AppLanguage::en);
    EXPECT_EQ(label(window, "title"), "Vantle needs access to the screen");
}

TEST_F(ScreenRecordingExplainerGuiTest, AppearanceIsTakenWhenTheWindowIsBuilt)
{
    AppSettings::shared().setEditorAppearance(EditorAppearance::dark);
    explainer.show();
    QWidget* window = explainer.window();
    EXPECT_EQ(Appearance::schemeFor(window), Appearance::Scheme::dark);
    AppSettings::shared().setEditorAppearance(EditorAppearance::light);
    explainer.show();
    // The window is still open, so the second show keeps the dark look it was built with.
    EXPECT_EQ(Appearance::schemeFor(explainer.window()), Appearance::Scheme::dark);
    // Escape discards the window, unlike close(), so the next show has to build a new one in the
    // light look.
    press(window, Qt::Key_Escape);
    explainer.show();
    EXPECT_EQ(Appearance::schemeFor(explainer.window()), Appearance::Scheme::light);
}

} // namespace
