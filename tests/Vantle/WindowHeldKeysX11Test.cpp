// Keys of our windows with a menu bar, held as a person holds them, with no menu ever opened: the
// bar's items are still enabled then, so a key the window binds must not tie with one of them.
#include "KivEditor/EditorModel.h"
#include "KivEditor/EditorWindow/EditorMenus.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Shot/Shot.h"
#include "KivShell/Home/HomeWindowController.h"
#include "KivShell/Settings/SettingsWindow.h"
#include "KivShell/Settings/SettingsWindowController.h"
#include "KivShell/Uploads/UploadsWindowController.h"
#include "TestDesktop.h"
#include "TestSupport.h"
#include "Vantle/MainMenu.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Opens each window through its controller, holds one key or chord on it and polls for the visible
// result. The table's rows run in order and share one editor, opened on this plain grey image by
// the first row that needs it and kept for the later ones. The other windows are hidden after
// their row, so each of their rows opens them anew. The menu bar has to be installed before the
// first row, because its items are what the keys could clash with.
ShotPtr greyShot()
{
    QImage image(320, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::gray);
    return std::make_shared<Shot>(
        image, 1.0, QDateTime::currentDateTimeUtc(), ShotContext {}, std::nullopt, std::nullopt, false);
}

TEST(WindowHeldKeysX11Test, EachKeyDoesItsWorkWithoutAMenuOpened)
{
    Lang::shared().setCurrent(AppLanguage::en);
    // The bar as the shell builds it on every titled window.
    MainMenu::shared().editorMenus = [](QWidget* window) { return EditorMenus::menus(window); };
    // Both callbacks are set before install() and before a window opens, so the bars under test
    // are built with the editor's menus and can tell an editor from the rest.
    MainMenu::shared().isDocumentWindow
        = [](QWidget* window) { return qobject_cast<EditorWindow*>(window) != nullptr; };
    MainMenu::shared().install();

    // Still null while the table is built. The editor rows capture it by reference, and their
    // check runs only after openEditor has filled it.
    EditorWindowController* editor = nullptr;
    const auto openEditor = [&editor]() -> QWidget* {
        if (!editor)
            editor = EditorWindowController::openShot(greyShot());
        editor->bringToFront();
        return editor->window();
    };
    const auto openHome = [] {
        HomeWindowController::shared().show();
        return HomeWindowController::shared().window();
    };
    const auto openSettings = []() -> QWidget* {
        SettingsWindowController::shared().show(std::nullopt);
        return SettingsWindowController::shared().window();
    };
    const auto openUploads = [] {
        UploadsWindowController::shared().show();
        return UploadsWindowController::shared().window();
    };
    const auto closed = [](QWidget* window) { return !window->isVisible(); };
    struct Row {
        const char* name;
        std::function<QWidget*()> open;
        // Held together as one chord: "ctrl" and "w" make Ctrl+W.
        QStringList keys;
        std::function<bool(QWidget*)> done;
    };
    const Row rows[] = {
        { "Home, Escape", openHome, { "Escape" }, closed },
        { "Home, Ctrl+W", openHome, { "ctrl", "w" }, closed },
        { "Settings, Escape", openSettings, { "Escape" }, closed },
        { "Settings, Ctrl+W", openSettings, { "ctrl", "w" }, closed },
        { "Uploads, Escape", openUploads, { "Escape" }, closed },
        { "Uploads, Ctrl+W", openUploads, { "ctrl", "w" }, closed },
        { "editor, R picks the rectangle", openEditor, { "r" },
            [&editor](QWidget*) { return editor->model().tool() == EditorTool::rect; } },
        { "editor, O picks the ellipse", openEditor, { "o" },
            [&editor](QWidget*) { return editor->model().tool() == EditorTool::ellipse; } },
        { "editor, Ctrl+M minimises", openEditor, { "ctrl", "m" },
            [](QWidget* window) { return window->isMinimized(); } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget* window = row.open();
        ASSERT_TRUE(window);
        // Held keys go to the window that has the keyboard, so none is sent before this one is
        // active.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return QApplication::activeWindow() == window; }));
        TestSupport::drainMainQueue();
        // Keeps a row from passing without its key. After the R row the tool is the rectangle, so
        // the O row must really change it to the ellipse.
        ASSERT_FALSE(row.done(window)) << "already so before the key";
        ASSERT_TRUE(TestDesktop::holdKeys(row.keys));
        EXPECT_TRUE(TestSupport::waitUntil([&] { return row.done(window); }));
        // The editor stays open for its next key, as it would for a person.
        if (!editor || window != editor->window())
            window->hide();
        TestSupport::drainMainQueue();
    }
}

} // namespace
