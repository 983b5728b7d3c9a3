// Closing our titled windows from the keyboard, with the menu bar the shell gives each of them:
// Ctrl+W and the Window menu's Close row close any of them; Escape closes those that are not
// documents; an editor keeps its own Ctrl+W.
#include "KivEditor/EditorWindow/EditorMenus.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivKit/Language/Lang.h"
#include "KivShell/Home/HomeWindowController.h"
#include "KivShell/Search/SearchWindowController.h"
#include "KivShell/Settings/SettingsWindow.h"
#include "KivShell/Settings/SettingsWindowController.h"
#include "KivShell/Uploads/UploadsWindowController.h"
#include "TestSupport.h"
#include "Vantle/MainMenu.h"
#include "Vantle/Share/SharedLinksWindow.h"

#include <QApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <functional>

namespace {

// A key as the window system delivers it, so that shortcuts see it.
void pressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow* handle = window->windowHandle();
    QWindowSystemInterface::handleKeyEvent(handle, QEvent::KeyPress, key, modifiers);
    QWindowSystemInterface::handleKeyEvent(handle, QEvent::KeyRelease, key, modifiers);
    QCoreApplication::processEvents();
}

QMenuBar* barOf(QWidget* window)
{
    if (auto* main = qobject_cast<QMainWindow*>(window))
        return main->menuBar();
    return window->layout() ? qobject_cast<QMenuBar*>(window->layout()->menuBar()) : nullptr;
}

QAction* closeRow(QWidget* window)
{
    QMenuBar* bar = barOf(window);
    if (!bar)
        return nullptr;
    for (QAction* menu : bar->actions()) {
        if (menu->text() != QStringLiteral("Window") || !menu->menu())
            continue;
        for (QAction* row : menu->menu()->actions()) {
            if (row->text() == QStringLiteral("Close"))
                return row;
        }
    }
    return nullptr;
}

struct Window {
    const char* name;
    std::function<void()> open;
    std::function<QWidget*()> widget;
};

const Window windows[] = {
    { "Home", [] { HomeWindowController::shared().show(); },
        [] { return HomeWindowController::shared().window(); } },
    { "Settings", [] { SettingsWindowController::shared().show(std::nullopt); },
        []() -> QWidget* { return SettingsWindowController::shared().window(); } },
    { "Uploaded images", [] { UploadsWindowController::shared().show(); },
        [] { return UploadsWindowController::shared().window(); } },
    { "Shared links", [] { SharedLinksWindow::shared().show(); },
        [] { return SharedLinksWindow::shared().window(); } },
    { "Search", [] { SearchWindowController::shared().show(std::nullopt); },
        [] { return SearchWindowController::shared().window(); } },
};

// Opens the window and waits until it has the keyboard.
QWidget* openActive(const Window& window)
{
    window.open();
    QWidget* widget = window.widget();
    if (!widget)
        return nullptr;
    TestSupport::waitUntil([&] { return QApplication::activeWindow() == widget; });
    return QApplication::activeWindow() == widget ? widget : nullptr;
}

TEST(WindowKeysGuiTest, EveryTitledWindowClosesByKeyAndByItsCloseRow)
{
    Lang::shared().setCurrent(AppLanguage::en);
    // The bar as the shell builds it: the editor's menus are in every window's bar, and their
    // Close (Ctrl+W) acts only on an editor.
    MainMenu::shared().editorMenus = [](QWidget* window) { return EditorMenus::menus(window); };
    MainMenu::shared().isDocumentWindow
        = [](QWidget* window) { return qobject_cast<EditorWindow*>(window) != nullptr; };
    MainMenu::shared().install();
    struct Way {
        const char* name;
        std::function<void(QWidget*)> close;
    };
    const Way ways[] = {
        { "Ctrl+W", [](QWidget* w) { pressKey(w, Qt::Key_W, Qt::ControlModifier); } },
        { "Escape", [](QWidget* w) { pressKey(w, Qt::Key_Escape); } },
        { "the Window menu's Close row",
            [](QWidget* w) {
                QAction* row = closeRow(w);
                ASSERT_TRUE(row);
                EXPECT_EQ(row->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
                row->trigger();
            } },
    };
    for (const Window& window : windows) {
        SCOPED_TRACE(window.name);
        for (const Way& way : ways) {
            SCOPED_TRACE(way.name);
            QWidget* widget = openActive(window);
            ASSERT_TRUE(widget);
            TestSupport::drainMainQueue();
            way.close(widget);
            EXPECT_TRUE(TestSupport::waitUntil([&] { return !widget->isVisible(); }));
            widget->hide();
            TestSupport::drainMainQueue();
        }
    }
}

// A minimised window comes back in front with the keyboard at its next opening.
TEST(WindowKeysGuiTest, OpeningAMinimisedWindowBringsItBack)
{
    for (const Window& window : windows) {
        SCOPED_TRACE(window.name);
        QWidget* widget = openActive(window);
        ASSERT_TRUE(widget);
        widget->showMinimized();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return widget->isMinimized(); }));
        window.open();
        EXPECT_TRUE(TestSupport::waitUntil([&] { return !widget->isMinimized() && widget->isVisible(); }));
        EXPECT_TRUE(TestSupport::waitUntil([&] { return QApplication::activeWindow() == widget; }));
        widget->hide();
    }
}

// An editor's bar keeps the editor's own Ctrl+W (its Close asks about unsaved work); the Window
// menu's Close row there binds no key, so no key is bound twice.
TEST(WindowKeysGuiTest, ADocumentWindowKeepsItsOwnCloseKey)
{
    MainMenu menu;
    QWidget document;
    const MainMenu::Menu documentMenu = menu.windowMenu(&document, true);
    const MainMenu::Menu plainMenu = menu.windowMenu(&document, false);
    const auto closeItem = [](const MainMenu::Menu& model) -> const MainMenu::Item* {
        for (const MainMenu::Item& item : model.items) {
            if (item.title == QStringLiteral("Close"))
                return &item;
        }
        return nullptr;
    };
    ASSERT_TRUE(closeItem(documentMenu));
    EXPECT_TRUE(closeItem(documentMenu)->key.isEmpty());
    EXPECT_TRUE(closeItem(documentMenu)->moreKeys.isEmpty());
    ASSERT_TRUE(closeItem(plainMenu));
    EXPECT_EQ(closeItem(plainMenu)->key, QKeySequence(Qt::CTRL | Qt::Key_W));
    EXPECT_EQ(closeItem(plainMenu)->moreKeys, QList<QKeySequence> { QKeySequence(Qt::Key_Escape) });

    Lang::shared().setCurrent(AppLanguage::vi);
    const MainMenu::Menu vietnamese = menu.windowMenu(&document);
    EXPECT_TRUE(std::any_of(vietnamese.items.begin(), vietnamese.items.end(),
        [](const MainMenu::Item& item) { return item.title == QStringLiteral("Đóng"); }));
    Lang::shared().setCurrent(AppLanguage::en);
}

} // namespace
