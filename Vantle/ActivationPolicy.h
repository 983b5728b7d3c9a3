#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Whether Vantle is present as an application (in the taskbar, its windows activated) or only as
// its tray icon. It starts as the tray icon alone and switches to the application while one of
// its ordinary titled windows (an editor, Settings, Home) is on screen; panels, HUDs, overlays and
// menus never bring it. Watches every window of the application; main thread.
class ActivationPolicy : public QObject {
    Q_OBJECT
public:
    enum class Policy {
        regular = 0,   // present as an application
        accessory = 1, // tray icon only
    };

    // What the rule looks at in a window.
    struct WindowTraits {
        bool titled = false;        // has a title bar
        bool panel = false;         // a tool window, dialog, popup, tip or splash rather than a plain window
        int level = 0;              // 0: the normal stacking level; above it: kept on top
        bool statusBarWindow = false; // the tray icon's own window
    };
    static WindowTraits traitsOf(const QWidget* window);
    // Titled, not a panel, at the normal level and not the tray icon's window.
    static bool countsForDock(const WindowTraits& traits);
    static bool countsForDock(const QWidget* window);

    explicit ActivationPolicy(QObject* parent = nullptr);

    Policy policy() const { return current; }
    // Switches the policy; entering the application mode brings Vantle's window to the front
    // when Vantle is not the active application. Nothing when the policy is already `policy`.
    void setActivationPolicy(Policy policy);

    // Installs the window observers on the application (activation, close, minimise); once.
    void observeWindows();

    // The observer bodies, each acting on the next turn of the main queue.
    void windowDidActivate(QWidget* window);
    void windowDidGoAway(QWidget* window);
    // The two scans over every top-level window.
    void enterDockIfWindows();
    void dropDockIfNoWindows(const QWidget* excluded);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool isOnScreen(const QWidget* window);

    Policy current = Policy::accessory;
    bool observing = false;
};
