#pragma once

#include <QMainWindow>
#include <QPointer>

class EditorWindowController;

// The editor's window: an ordinary titled window (the window manager's frame and title) whose
// keys go to its controller's key table before any shortcut of the menus, and whose keyboard
// focus stays on the canvas unless a text field or a dialog has it.
class EditorWindow : public QMainWindow {
    Q_OBJECT
public:
    EditorWindow();

    QPointer<EditorWindowController> controllerRef;
    // The widget that takes the keys no text field wants (the canvas).
    QPointer<QWidget> keyTarget;
    // Set by a close that was already decided (a save that finished): no second question.
    bool closeDecided = false;

    // The editor window that was active last (commands act on it while a panel is active).
    static QPointer<EditorWindow> lastActive;

    // The editor window that holds `widget`, or null.
    static EditorWindow* of(const QWidget* widget);
    // The level-0 symbol of the event's key, lower-cased: the character the key types without
    // modifiers in the keyboard layout, whatever Shift or the layout level would make of it.
    static QString keyText(const QKeyEvent* event);
    // A widget that edits text of its own (line and text editors, spin boxes).
    static bool isTextWidget(const QWidget* widget);
    // The window's colours for its appearance, so that its menu bar and dialogs follow it too.
    void applyPalette();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
};
