// The editor's menus: what they hold, and how the shared target validates, retitles and carries
// out their items for the editor in front, or for a text field in any window.
#include "KivEditor/EditorWindow/EditorMenus.h"

#include "KivEditor/EditorHooks.h"
#include "KivEditor/EditorWindow/EditorMenuCommand.h"
#include "KivEditor/EditorWindow/EditorMenuTarget.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Appearance.h"
#include "TestSupport.h"
#include "tests/KivEditor/support/EditorFixtures.h"
#include "tests/KivEditor/support/EditorWindowHarness.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace EditorMenusGuiTestLocal {

// The command travels as a number in the action's data. An action without one, such as a
// separator, fails the conversion and gives no command, so it equals none in the comparisons
// below.
std::optional<EditorMenuCommand> commandOf(const QAction* action)
{
    bool ok = false;
    const int tag = action->data().toInt(&ok);
    return ok ? EditorMenuCommands::fromTag(tag) : std::nullopt;
}

// Goes through submenus as it meets them and returns the first match, or null. All the drawing
// tools share one command, so a search for it would stop at the first tool; tests that need a
// certain tool walk the actions themselves.
QAction* find(QMenu* menu, EditorMenuCommand command)
{
    for (QAction* action : menu->actions()) {
        if (EditorMenusGuiTestLocal::commandOf(action) == command)
            return action;
        if (action->menu()) {
            if (QAction* inner = EditorMenusGuiTestLocal::find(action->menu(), command))
                return inner;
        }
    }
    return nullptr;
}

// Title and tip are functions, so the menu can ask for them anew each time it fills; "a" gives "a
// title" and "a tip". The id is captured by copy because the item outlives this call.
EditorHookItem hookItem(const QString& id, std::function<void(EditorWindowController&)> action)
{
    return EditorHookItem { id, [id] { return id + QStringLiteral(" title"); },
        [id] { return id + QStringLiteral(" tip"); }, SVGIcon {}, std::move(action) };
}

class EditorMenusTest : public ::testing::Test {
protected:
    // The widget the menus are built on. Tests hold their menus in unique_ptrs, which are gone
    // before this member is destroyed, so Qt finds no menu left to delete with it.
    QWidget host;

    // The hooks are shared by all tests, and callbacks left by an earlier one may refer to its
    // locals, so the list starts empty.
    void SetUp() override { EditorHooks::shared() = EditorHooks {}; }

    void TearDown() override { EditorWindowHarness::closeAllEditors(); }
};

// The lightest and the darkest lightness in the icon column of the menu's first row with an icon,
// as the menu paints itself for the screen.
std::pair<int, int> iconLightness(QMenu* menu)
{
    QAction* row = nullptr;
    for (QAction* action : menu->actions()) {
        if (!action->icon().isNull() && !action->isSeparator()) {
            row = action;
            break;
        }
    }
    // A lightness is never negative, so -1 tells a caller that no row had an icon.
    if (!row)
        return { -1, -1 };
    menu->resize(menu->sizeHint());
    const QImage shot = menu->grab().toImage();
    const QRect rect = menu->actionGeometry(row);
    // The geometry is in logical pixels but the image in device pixels, hence the factor below: at
    // a ratio of 2 the logical point (3, 5) is read at (6, 10).
    const int dpr = int(shot.devicePixelRatio());
    // Each starts at the opposite end of the range, so the first pixel read replaces both.
    int lightest = 0;
    int darkest = 255;
    // The icon sits before the title: the first 26 pixels of the row, inside the menu's frame.
    for (int y = rect.top() + 1; y < rect.bottom(); ++y) {
        for (int x = rect.left() + 2; x < rect.left() + 26; ++x) {
            const int lightness = QColor(shot.pixel(x * dpr, y * dpr)).lightness();
            lightest = std::max(lightest, lightness);
            darkest = std::min(darkest, lightness);
        }
    }
    return { lightest, darkest };
}

} // namespace EditorMenusGuiTestLocal

using EditorMenusGuiTestLocal::EditorMenusTest;

TEST_F(EditorMenusTest, DrawMenuHoldsSeventeenToolsInFourGroupsWithDrawnShortcuts)
{
    std::unique_ptr<QMenu> menu(EditorMenus::drawMenu(&host));
    int tools = 0;
    int sections = 0;
    int separators = 0;
    QStringList letters;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            // Sections are separators with a title.
            action->text().isEmpty() ? ++separators : ++sections;
            continue;
        }
        if (EditorMenusGuiTestLocal::commandOf(action) == EditorMenuCommand::tool) {
            ++tools;
            EXPECT_TRUE(action->shortcut().isEmpty()) << "a tool's letter is only drawn";
            // The letter is part of the text, after a tab; the section from index 1 on is what
            // follows that tab, and it is empty for a text without one.
            letters << action->text().section(QLatin1Char('\t'), 1);
        }
    }
    EXPECT_EQ(tools, 17);
    EXPECT_EQ(sections, 4);
    EXPECT_EQ(separators, 4) << "three between the groups, one before the toggles";
    EXPECT_EQ(letters.first(), QStringLiteral("V"));
    EXPECT_EQ(letters.last(), QStringLiteral("Tab"));
    EXPECT_TRUE(
        EditorMenusGuiTestLocal::find(menu.get(), EditorMenuCommand::hideAnnotations)->shortcut().isEmpty());
}

TEST_F(EditorMenusTest, FamilyMenuFollowsTheHookListEachTimeItOpens)
{
    std::unique_ptr<QMenu> menu(EditorMenus::kivMenu(&host));
    EXPECT_EQ(menu->title(), QStringLiteral("✦ Kiv"));
    // With no hooks the menu is just its one fixed item, with no separator after it.
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(EditorMenusGuiTestLocal::commandOf(menu->actions().first()), EditorMenuCommand::beautify);
    EXPECT_EQ(menu->actions().first()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));

    QStringList ran;
    EditorHooks::shared().kivMenu = {
        EditorMenusGuiTestLocal::hookItem(QStringLiteral("a"), [&](EditorWindowController&) { ran << "a"; }),
        EditorMenusGuiTestLocal::hookItem(QStringLiteral("b"), [&](EditorWindowController&) { ran << "b"; }),
        EditorMenusGuiTestLocal::hookItem(QStringLiteral("c"), [&](EditorWindowController&) { ran << "c"; })
    };
    // Setting the hook list does not touch a menu that already exists; this call, made when a menu
    // opens, brings the items in.
    EditorMenuTarget::shared().menuNeedsUpdate(menu.get());
    const QList<QAction*> actions = menu->actions();
    // One fixed item, one separator and three hooks.
    ASSERT_EQ(actions.size(), 5);
    EXPECT_TRUE(actions.at(1)->isSeparator());
    EXPECT_EQ(actions.at(2)->text(), QStringLiteral("a title"));
    EXPECT_EQ(actions.at(2)->toolTip(), QStringLiteral("a tip"));
    // A hook's row remembers its place in the hook list, not in the menu: the row at 4 is hook 2,
    // since two rows come before the hooks.
    EXPECT_EQ(actions.at(4)->property(EditorMenus::representedObjectProperty), QVariant(2));

    // The list shrinks before the third item is chosen: choosing it does nothing.
    EditorWindowController* editor = EditorWindowController::openShot(EditorFixtures::makeShot(20, 20));
    // A hook runs on the editor in front, so one has to be open and made the active window before
    // anything is performed.
    EditorWindow::lastActive = editor->window();
    QApplication::setActiveWindow(editor->window());
    EditorHooks::shared().kivMenu.removeLast();
    // This row still points to hook 2, while the list now ends at 1. The next one points to hook
    // 1, which still exists, so only "b" runs.
    EditorMenuTarget::shared().perform(actions.at(4));
    EditorMenuTarget::shared().perform(actions.at(3));
    EXPECT_EQ(ran, QStringList { QStringLiteral("b") });
}

TEST_F(EditorMenusTest, EveryWindowsFamilyMenuShowsTheStateAsItOpens)
{
    bool recording = false;
    // No action is needed, as only the title is read here.
    EditorHookItem steps = EditorMenusGuiTestLocal::hookItem(QStringLiteral("steps"), {});
    steps.title = [&] { return recording ? QStringLiteral("Stop recording") : QStringLiteral("Record"); };
    EditorHooks::shared().kivMenu = { steps };
    // Two windows, each with its own menu bar: the first one's menu must not be left behind.
    QWidget otherHost;
    std::unique_ptr<QMenu> first(EditorMenus::kivMenu(&host));
    std::unique_ptr<QMenu> second(EditorMenus::kivMenu(&otherHost));
    // Flipped after both menus are built, so a title kept from building would still read "Record".
    recording = true;
    for (QMenu* menu : { first.get(), second.get() }) {
        SCOPED_TRACE(menu == first.get() ? "first window" : "second window");
        EditorMenuTarget::shared().menuNeedsUpdate(menu);
        ASSERT_EQ(menu->actions().size(), 3);
        EXPECT_EQ(menu->actions().at(2)->text(), QStringLiteral("Stop recording"));
    }
}

TEST_F(EditorMenusTest, WithoutAnEditorOnlyOpeningAndTextCommandsAreEnabled)
{
    std::unique_ptr<QMenu> image(EditorMenus::imageMenu(&host));
    std::unique_ptr<QMenu> edit(EditorMenus::editMenu(&host));
    // A settings-like window with a focused text field.
    QWidget settings;
    auto* layout = new QVBoxLayout(&settings);
    auto* field = new QLineEdit(QStringLiteral("hello"), &settings);
    layout->addWidget(field);
    settings.show();
    QApplication::setActiveWindow(&settings);
    field->setFocus();
    // Retitling looks at the widget that has the keyboard, and focus may arrive only after some
    // events, so the test waits for it before updating the menus.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QApplication::focusWidget() == field; }));
    EditorMenuTarget::shared().menuNeedsUpdate(image.get());
    EditorMenuTarget::shared().menuNeedsUpdate(edit.get());
    // Some editor commands double as text commands: while a field has the keyboard they carry the
    // text title and act on the field.
    EXPECT_EQ(EditorMenusGuiTestLocal::find(image.get(), EditorMenuCommand::copyImage)->text(),
        QStringLiteral("Copy"));
    EXPECT_EQ(EditorMenusGuiTestLocal::find(edit.get(), EditorMenuCommand::pasteImageOnTop)->text(),
        QStringLiteral("Paste"));
    EXPECT_EQ(EditorMenusGuiTestLocal::find(edit.get(), EditorMenuCommand::appendCapture)->text(),
        QStringLiteral("Select All"));
    // Copy is enabled because of the field, the two opening commands because they need no editor
    // at all.
    for (const EditorMenuCommand command : { EditorMenuCommand::copyImage, EditorMenuCommand::openImage,
             EditorMenuCommand::openClipboardImage }) {
        SCOPED_TRACE(static_cast<int>(command));
        EXPECT_TRUE(EditorMenusGuiTestLocal::find(image.get(), command)->isEnabled());
    }
    // Undo is offered here although no editor is open, while saving and duplicating stay off.
    EXPECT_TRUE(EditorMenusGuiTestLocal::find(edit.get(), EditorMenuCommand::undo)->isEnabled());
    EXPECT_FALSE(EditorMenusGuiTestLocal::find(image.get(), EditorMenuCommand::save)->isEnabled());
    EXPECT_FALSE(EditorMenusGuiTestLocal::find(edit.get(), EditorMenuCommand::duplicate)->isEnabled());
    // Select All acts on the field.
    EditorMenuTarget::shared().perform(
        EditorMenusGuiTestLocal::find(edit.get(), EditorMenuCommand::appendCapture));
    EXPECT_EQ(field->selectedText(), QStringLiteral("hello"));

    // Once the field has no keyboard the editor titles come back, in the language they were built in.
    field->clearFocus();
    // The keyboard moves to the window itself, which is no text field, so the commands lose their
    // text meaning.
    settings.setFocus();
    Lang::shared().setCurrent(AppLanguage::vi);
    EditorMenuTarget::shared().menuNeedsUpdate(image.get());
    // The update puts back the title the item was built with and does not look it up again, so it
    // stays English under the Vietnamese setting.
    EXPECT_EQ(EditorMenusGuiTestLocal::find(image.get(), EditorMenuCommand::copyImage)->text(),
        QStringLiteral("Copy Image"));
    // Neither a field nor an editor is there to copy from now.
    EXPECT_FALSE(EditorMenusGuiTestLocal::find(image.get(), EditorMenuCommand::copyImage)->isEnabled());
    // A menu built in Vietnamese keeps its Vietnamese titles.
    std::unique_ptr<QMenu> vietnamese(EditorMenus::imageMenu(&host));
    EditorMenuTarget::shared().menuNeedsUpdate(vietnamese.get());
    EXPECT_EQ(EditorMenusGuiTestLocal::find(vietnamese.get(), EditorMenuCommand::copyImage)->text(),
        QStringLiteral("Chép ảnh"));
    // TearDown does not reset the language, so it is put back here.
    Lang::shared().setCurrent(AppLanguage::en);
}

TEST_F(EditorMenusTest, WithAnEditorInFrontItemsFollowItsState)
{
    std::unique_ptr<QMenu> edit(EditorMenus::editMenu(&host));
    std::unique_ptr<QMenu> draw(EditorMenus::drawMenu(&host));
    std::unique_ptr<QMenu> image(EditorMenus::imageMenu(&host));
    EditorWindowController* editor = EditorWindowController::openShot(EditorFixtures::makeShot(40, 40));
    QApplication::setActiveWindow(editor->window());
    EditorWindow::lastActive = editor->window();
    // Everything below is validated against this editor, so the test stops here if it is not the
    // one in front.
    ASSERT_EQ(EditorMenuTarget::frontEditor(), editor);
    EditorMenuTarget::shared().menuNeedsUpdate(edit.get());
    // A new document has nothing to undo, and with no annotations there is nothing to duplicate or
    // merge.
    EXPECT_FALSE(EditorMenusGuiTestLocal::find(edit.get(), EditorMenuCommand::undo)->isEnabled());
    EXPECT_FALSE(EditorMenusGuiTestLocal::find(edit.get(), EditorMenuCommand::duplicate)->isEnabled());
    EXPECT_FALSE(EditorMenusGuiTestLocal::find(edit.get(), EditorMenuCommand::mergeIntoImage)->isEnabled());
    // validate() answers for a single item, without updating the menu around it.
    EXPECT_FALSE(EditorMenuTarget::shared().validate(
        EditorMenusGuiTestLocal::find(image.get(), EditorMenuCommand::gifBeforeAfter)))
        << "no GIF hook";

    Annotation annotation(AnnotationKind::rect);
    annotation.id = QUuid::createUuid();
    annotation.rect = QRectF(2, 2, 10, 10);
    // The add is what gives undo something to do; duplicating waits for the selection on the next
    // line.
    editor->editorDocument()->add(annotation);
    editor->model().setSelection({ annotation.id });
    EditorMenuTarget::shared().menuNeedsUpdate(edit.get());
    EXPECT_TRUE(EditorMenusGuiTestLocal::find(edit.get(), EditorMenuCommand::undo)->isEnabled());
    EXPECT_TRUE(EditorMenusGuiTestLocal::find(edit.get(), EditorMenuCommand::duplicate)->isEnabled());
    EXPECT_TRUE(EditorMenusGuiTestLocal::find(edit.get(), EditorMenuCommand::mergeIntoImage)->isEnabled());
    EditorMenuTarget::shared().perform(
        EditorMenusGuiTestLocal::find(edit.get(), EditorMenuCommand::duplicate));
    EXPECT_EQ(editor->editorDocument()->annotations().size(), 2);
    // The copy comes last in the list and is moved by 10 both ways, from (2, 2) to (12, 12), with
    // its size unchanged.
    EXPECT_EQ(editor->editorDocument()->annotations().last().rect, QRectF(12, 12, 10, 10));

    // Exactly one tool is checked; choosing another moves the check.
    EditorMenuTarget::shared().menuNeedsUpdate(draw.get());
    int checked = 0;
    QAction* crop = nullptr;
    for (QAction* action : draw->actions()) {
        if (EditorMenusGuiTestLocal::commandOf(action) != EditorMenuCommand::tool)
            continue;
        // A checked action counts as 1, so the sum is the number of checked tools.
        checked += action->isChecked();
        // The command is the same for every tool; the name kept in this property tells them apart.
        if (action->property(EditorMenus::representedObjectProperty) == QStringLiteral("crop"))
            crop = action;
    }
    EXPECT_EQ(checked, 1);
    ASSERT_TRUE(crop);
    EditorMenuTarget::shared().perform(crop);
    EXPECT_EQ(editor->model().tool(), EditorTool::crop);
    // The marks are set when a menu updates, so they are read only after another update.
    EditorMenuTarget::shared().menuNeedsUpdate(draw.get());
    EXPECT_TRUE(crop->isChecked());

    // An editor window whose controller is gone is no front editor, even if another one exists.
    editor->window()->controllerRef = nullptr;
    EXPECT_EQ(EditorMenuTarget::frontEditor(), nullptr);
    // Put back so that the editor is whole again when TearDown closes it.
    editor->window()->controllerRef = editor;
}

TEST_F(EditorMenusTest, TemplateIconsTakeTheEditorWindowsSchemeNotTheApplications)
{
    struct Row {
        const char* name;
        Appearance::Scheme editor;
        uint desktop; // the portal's value: 1 dark, 2 light
    };
    const Row rows[] = {
        { "dark editor in a light desktop", Appearance::Scheme::dark, 2 },
        { "light editor in a dark desktop", Appearance::Scheme::light, 1 },
    };
    // One editor serves both rows, so the second row also shows that icons follow a window whose
    // scheme has changed.
    EditorWindowController* editor = EditorWindowController::openShot(EditorFixtures::makeShot(40, 40));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The desktop is set to the opposite of the editor, so an icon tinted from the
        // application's scheme would come out in the wrong shade.
        Appearance::shared().applyDesktopPreference(row.desktop);
        Appearance::setScheme(editor->window(), row.editor);
        editor->window()->applyPalette();
        std::unique_ptr<QMenu> edit(EditorMenus::editMenu(editor->window()));
        // Qt emits this signal just before a menu pops up; emitting it by hand brings the menu up
        // to date without showing it.
        emit edit->aboutToShow();
        const auto [lightest, darkest] = EditorMenusGuiTestLocal::iconLightness(edit.get());
        ASSERT_GE(lightest, 0) << "no row with an icon";
        if (row.editor == Appearance::Scheme::dark) {
            // The measured column holds the menu's ground as well as the icon. On a dark ground
            // such a light value can only come from the strokes, and the lower bound then rules
            // out strokes left in black.
            EXPECT_GT(lightest, 200) << "a light icon on the dark menu";
            EXPECT_GT(darkest, 20) << "no black icon strokes on the dark menu";
        } else {
            // Here the ground is light, so the dark value has to come from the icon.
            EXPECT_LT(darkest, 60) << "a dark icon on the light menu";
        }
    }
    // The portal's value for no preference, so the desktop scheme set by the last row does not
    // carry over.
    Appearance::shared().applyDesktopPreference(0);
}
