#pragma once

#include "KivKit/Hotkeys/HotkeyAction.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QMenu;
class QMenuBar;
class QWidget;

// The application's menus: the Vantle menu, Capture (every capture and text tool with its global
// shortcut shown beside it), the editor's menus (in editors only), Window and Help. X11 has no
// global menu bar, so every ordinary titled window but the welcome window carries the bar
// (installed when it is first shown). Titles are
// picked in the current language when a menu is built; every bar is rebuilt when the language
// changes, and Capture is refilled each time it opens. Main thread.
class MainMenu : public QObject {
    Q_OBJECT
public:
    // One entry of a menu.
    struct Item {
        enum class Kind { command, separator, sectionHeader };
        Kind kind = Kind::command;
        QString title;
        // The global shortcut shown beside the title; it is not bound by the menu.
        QString shortcutText;
        // A key bound while the window that carries the menu is active, and further keys for the
        // same command (not shown in the menu).
        QKeySequence key;
        QList<QKeySequence> moreKeys;
        QString symbol;
        QString representedObject;
        bool checkable = false;
        bool checked = false;
        std::function<void()> action;
    };
    struct Menu {
        QString title;
        QList<Item> items;
    };

    static MainMenu& shared();
    explicit MainMenu(QObject* parent = nullptr);

    // Installs the bar into every ordinary titled window as it shows and rebuilds every bar when
    // the language changes. Once.
    void install();

    // The menus, built now in the current language.
    Menu appMenu();
    Menu captureMenu();
    // Close is Ctrl+W, and Escape too in a window that is not a document; an editor (`document`)
    // binds its own Close and Escape, so there the row carries no key.
    Menu windowMenu(QWidget* window, bool document = false);
    Menu helpMenu();

    // A new bar for `window`: Vantle, Capture, the editor's menus when it is an editor, Window, Help.
    QMenuBar* menuBar(QWidget* window);
    // Puts a new bar on the window (a main window's menu bar, else the top of its layout),
    // replacing the bar it carries. False when the window has no place for one.
    bool installInto(QWidget* window);
    // Grows a window by the height of the bar just put above its content, so the content keeps the
    // size the window was built with (a remembered frame has it already).
    static void makeRoomForBar(QWidget* window, int barHeight);
    // Fills a menu from a model.
    static void fill(QMenu* menu, const QList<Item>& items);

    // The editor's menus for a window (Image, Edit, Draw, View, ✦ Kiv), when the editor is part
    // of the build.
    std::function<QList<QMenu*>(QWidget* window)> editorMenus;
    // Whether the window is a document (an editor), which closes and escapes by its own rules.
    std::function<bool(QWidget* window)> isDocumentWindow;

    // --- Actions ---
    void about();
    void settings();
    void shortcuts();
    void uploads();
    void sharedLinks();
    void tour();
    void scrollSideways();
    void timedCapture();
    void toggleAnalytics();
    void openLink(const QString& address);
    // Runs the named hotkey action once the menu has closed (0.15 s later); other names do nothing.
    void runHotkey(const QString& actionName);
    void quit();

    static constexpr double menuCloseDelaySeconds = 0.15;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Item hotkeyItem(HotkeyAction action, const char* symbol);
    void rebuildBars();

    bool installed = false;
    QList<QPointer<QWidget>> windows;
};
