// No key is held twice in one of our windows with a menu bar. The bar's items stay enabled until
// their menu first opens, so an item and another enabled item or shortcut of the same window on
// one key would tie, and Qt runs neither of two shortcuts that tie.
#include "KivEditor/EditorWindow/EditorMenus.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Shot/Shot.h"
#include "KivShell/Home/HomeWindowController.h"
#include "KivShell/Search/SearchWindowController.h"
#include "KivShell/Settings/SettingsWindow.h"
#include "KivShell/Settings/SettingsWindowController.h"
#include "KivShell/Uploads/UploadsWindowController.h"
#include "TestSupport.h"
#include "Vantle/MainMenu.h"
#include "Vantle/Share/SharedLinksWindow.h"
#include <QImage>

#include <QAction>
#include <QApplication>
#include <QMap>
#include <QMenu>
#include <QSet>
#include <QShortcut>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Adds the keys of the enabled items of `menu` and its submenus, each item once.
void collect(QMenu* menu, QMap<QString, QStringList>& keys, QSet<QAction*>& seen)
{
    for (QAction* action : menu->actions()) {
        // One action can sit in several menus and is also met again in the later passes over the
        // window, so counting it twice would report a tie with itself. The set is shared with
        // those passes, and a disabled item is remembered too.
        if (seen.contains(action))
            continue;
        seen.insert(action);
        // The submenu is walked before the enabled check, so the enabled items inside a disabled
        // submenu still count.
        if (action->menu())
            collect(action->menu(), keys, seen);
        if (!action->isEnabled())
            continue;
        // An action with two shortcuts is entered under both keys.
        for (const QKeySequence& key : action->shortcuts())
            keys[key.toString()] << action->text();
    }
}

ShotPtr greyShot()
{
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::gray);
    return std::make_shared<Shot>(
        image, 1.0, QDateTime::currentDateTimeUtc(), ShotContext {}, std::nullopt, std::nullopt, false);
}

TEST(ShortcutTiesGuiTest, NoKeyIsHeldTwiceInOneWindowBeforeAnyMenuOpens)
{
    // Failures name the holders by their action text, which is in English from here on.
    Lang::shared().setCurrent(AppLanguage::en);
    MainMenu::shared().editorMenus = [](QWidget* window) { return EditorMenus::menus(window); };
    MainMenu::shared().isDocumentWindow
        = [](QWidget* window) { return qobject_cast<EditorWindow*>(window) != nullptr; };
    MainMenu::shared().install();
    struct Window {
        const char* name;
        std::function<QWidget*()> open;
    };
    const Window windows[] = {
        { "Home",
            [] {
                HomeWindowController::shared().show();
                return HomeWindowController::shared().window();
            } },
        { "Settings",
            []() -> QWidget* {
                SettingsWindowController::shared().show(std::nullopt);
                return SettingsWindowController::shared().window();
            } },
        { "Uploads",
            [] {
                UploadsWindowController::shared().show();
                return UploadsWindowController::shared().window();
            } },
        { "Editor", []() -> QWidget* { return EditorWindowController::openShot(greyShot())->window(); } },
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        QWidget* window = w.open();
        ASSERT_TRUE(window);
        TestSupport::drainMainQueue();
        // Both start empty for each window, since the same key in two different windows is no tie
        // here.
        QMap<QString, QStringList> keys;
        QSet<QAction*> seen;
        // The search is recursive and returns submenus as well. Those are skipped here because
        // collect reaches them through their parent menu's items.
        for (QMenu* menu : window->findChildren<QMenu*>()) {
            if (!menu->parentWidget() || qobject_cast<QMenu*>(menu->parentWidget()))
                continue;
            collect(menu, keys, seen);
        }
        // Three sources overlap here: actions added to the window, actions added to its child
        // widgets, and actions merely owned somewhere below it. The seen set removes the repeats.
        QList<QAction*> others = window->actions();
        for (QWidget* child : window->findChildren<QWidget*>()) {
            if (!qobject_cast<QMenu*>(child))
                others += child->actions();
        }
        others += window->findChildren<QAction*>();
        for (QAction* action : others) {
            if (seen.contains(action))
                continue;
            seen.insert(action);
            if (action->isEnabled())
                for (const QKeySequence& key : action->shortcuts())
                    keys[key.toString()] << QStringLiteral("the action ") + action->text();
        }
        // A QShortcut is not a QAction, so none of the passes above finds it. Each object is
        // returned once and needs no entry in the seen set.
        for (QShortcut* s : window->findChildren<QShortcut*>()) {
            if (s->isEnabled())
                for (const QKeySequence& key : s->keys())
                    keys[key.toString()]
                        << QStringLiteral("a shortcut of ") + s->parent()->metaObject()->className();
        }
        // A key enters the map only together with a holder, so a list is never empty. If an item
        // "Close" and a QShortcut both had Ctrl+W, its list would have two entries and the message
        // would join them with a slash. The check does not stop the test, so one run reports the
        // ties of all the windows it opens.
        for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
            EXPECT_EQ(it.value().size(), 1) << w.name << ": " << it.key().toStdString() << " is held by "
                                            << it.value().join(QStringLiteral(" / ")).toStdString();
        }
        window->hide();
    }
}

} // namespace
