// An open editor window switched between light and dark in the settings: the parts that keep
// colours (the style panel's ground and texts) take the new scheme at once, as the parts that
// resolve their colours while painting do.
#include "KivEditor/EditorChrome/EditorPanel.h"
#include "KivEditor/EditorHooks.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/AppearanceChoice.h"
#include "KivKit/UI/EditorTokens.h"
#include "tests/KivEditor/support/EditorFixtures.h"
#include "tests/KivEditor/support/EditorWindowHarness.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace EditorAppearanceSwitchGuiTestLocal {

// What a user sees of the panel: its ground beside the rows, and the ink of its title.
struct PanelLook {
    QColor ground;
    QColor title;
};

// Grabbing paints the panel anew, so the ground is a colour really drawn: 2 pixels in from the
// left edge at half the height. The title's ink comes from the label's palette instead, as the
// smoothed edges of letters would give mixed colours.
PanelLook look(EditorPanel* panel)
{
    const QImage shot = panel->grab().toImage();
    return { QColor(shot.pixel(2, shot.height() / 2)),
        panel->titleLabel()->palette().color(QPalette::WindowText) };
}

class EditorAppearanceSwitchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EditorHooks::shared() = EditorHooks {};
        AppearanceChoice::follow();
    }
    // Runs after a failed ASSERT too, which leaves the loop with an editor still open. The editors
    // close before the appearance and language are reset.
    void TearDown() override
    {
        EditorWindowHarness::closeAllEditors();
        AppSettings::shared().setEditorAppearance(EditorAppearance::light);
        Lang::shared().setCurrent(AppLanguage::en);
        QApplication::processEvents();
    }
};

} // namespace EditorAppearanceSwitchGuiTestLocal

using EditorAppearanceSwitchTest = EditorAppearanceSwitchGuiTestLocal::EditorAppearanceSwitchTest;

TEST_F(EditorAppearanceSwitchTest, TheStylePanelTakesTheNewSchemeWhileTheWindowIsOpen)
{
    struct Row {
        const char* name;
        AppLanguage language;
        EditorAppearance from;
        EditorAppearance to;
    };
    const Row rows[] = {
        { "dark to light", AppLanguage::en, EditorAppearance::dark, EditorAppearance::light },
        { "light to dark", AppLanguage::en, EditorAppearance::light, EditorAppearance::dark },
        { "dark to light in Vietnamese", AppLanguage::vi, EditorAppearance::dark, EditorAppearance::light },
    };
    // Language and starting scheme are set before the editor opens, so the window is built in them
    // and only the later switch is under test.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Lang::shared().setCurrent(row.language);
        AppSettings::shared().setEditorAppearance(row.from);
        QApplication::processEvents();
        EditorWindowController* editor = EditorWindowController::openShot(EditorFixtures::makeShot(400, 300));
        ASSERT_NE(editor, nullptr);
        editor->window()->resize(1000, 700);
        editor->window()->show();
        QApplication::processEvents();
        auto* panel = editor->window()->findChild<EditorPanel*>();
        ASSERT_NE(panel, nullptr);
        const EditorAppearanceSwitchGuiTestLocal::PanelLook before
            = EditorAppearanceSwitchGuiTestLocal::look(panel);
        // Stops the row if the panel does not wear the starting scheme, since the comparison after
        // the switch would then prove nothing.
        ASSERT_EQ(before.ground, Ed::surfaceAlt().resolve(panel));

        // The setting and one round of events are all the window gets: it is neither reopened nor
        // resized.
        AppSettings::shared().setEditorAppearance(row.to);
        QApplication::processEvents();
        const EditorAppearanceSwitchGuiTestLocal::PanelLook after
            = EditorAppearanceSwitchGuiTestLocal::look(panel);
        // Both checks are needed. resolve(panel) follows the panel's own scheme, so a panel that
        // never switched would still match it; only the difference from the earlier ground shows
        // that it moved.
        EXPECT_NE(after.ground, before.ground);
        EXPECT_EQ(after.ground, Ed::surfaceAlt().resolve(panel)) << "the ground of the old scheme";
        EXPECT_EQ(after.title, Ed::text().resolve(panel));
        EXPECT_EQ(editor->window()->palette().color(QPalette::Window), Ed::nsBackground().resolve(panel));
        // Otherwise this window would still be open and react when the next row sets its starting
        // scheme.
        EditorWindowHarness::closeAllEditors();
    }
}
