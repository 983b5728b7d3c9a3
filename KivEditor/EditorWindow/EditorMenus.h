#pragma once

#include <QList>
#include <QString>

class QAction;
class QMenu;
class QWidget;

// Builders of the editor's five menus (Image, Edit, Draw, View and the family menu "✦ Kiv"),
// built in the current language every time a window's menu bar is built. Every item that acts on
// an editor carries its command tag (1…39) in QAction::data and is handled by the one shared
// EditorMenuTarget; no state lives here.
namespace EditorMenus {

// Property of an action: its represented object (a tool or appearance name, a hook index).
inline constexpr char representedObjectProperty[] = "editorRepresentedObject";
// Property of an action: its editor title in the language it was built in.
inline constexpr char editorTitleProperty[] = "editorTitle";
// Property of a menu: it is a window's ✦ Kiv menu.
inline constexpr char kivMenuProperty[] = "editorKivMenu";

QMenu* imageMenu(QWidget* parent);
QMenu* editMenu(QWidget* parent);
QMenu* drawMenu(QWidget* parent);
QMenu* viewMenu(QWidget* parent);
QMenu* kivMenu(QWidget* parent);
// The five, in menu-bar order.
QList<QMenu*> menus(QWidget* parent);

// Shows a shortcut text at the right of an item whose key is not bound by the menu.
void setTitleWithShortcut(QAction* item, const QString& title, const QString& shortcut);

} // namespace EditorMenus
