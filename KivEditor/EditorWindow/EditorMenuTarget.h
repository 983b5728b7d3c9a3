#pragma once

#include "KivEditor/EditorWindow/EditorMenuCommand.h"

#include <QMenu>
#include <QObject>

class EditorWindowController;
class QAction;

class QWidget;

// The one object behind every editor menu: before a menu opens it refills the family menu,
// retitles the five text commands and validates every item; when an item is chosen it validates
// again (a key may fire an item whose menu never opened) and carries out the command on the
// editor in front. While a text field has the keyboard, Copy Image, Paste Image on Top, Append a
// Capture, Undo and Redo act as the field's Copy, Paste, Select All, Undo and Redo, in any window.
class EditorMenuTarget : public QObject {
    Q_OBJECT
public:
    static EditorMenuTarget& shared();

    // --- Used by the menu builders ---
    void attach(QMenu* menu);
    void connectAction(QAction* action);
    void connectCut(QAction* action);
    void connectFullScreen(QAction* action);
    // Every window has its own ✦ Kiv menu; each is filled again as it opens, since its titles
    // follow state (a recording under way).
    void refillKivMenu(QMenu* menu);

    // --- The three operations ---
    void menuNeedsUpdate(QMenu* menu);
    // Whether the item is enabled now; sets its check mark where the command has one.
    bool validate(QAction* action);
    void perform(QAction* action);

    // The editor a command acts on: the active window's, else, while a panel or dialog of the
    // application is active, the editor window most recently active.
    static EditorWindowController* frontEditor();
    // A text field of the application has the keyboard.
    static bool isTextActive();
    // Opens image files and packages chosen in a file dialog, each in its own editor.
    static void openImagePanel();

private:
    explicit EditorMenuTarget(QObject* parent = nullptr);
    void run(EditorMenuCommand command, QAction* action, EditorWindowController& editor);
};
