#pragma once

#include <QObject>
#include <QPointer>

#include <optional>

class QMenu;
class QSystemTrayIcon;

// The tray icon while the status menu is not part of the build: the status glyph (with the
// capture state) and, on a click, a menu of the main menu's commands at the pointer. It sets no
// native context menu, since some tray hosts drop menus they are handed. Main thread.
class TrayMenu : public QObject {
    Q_OBJECT
public:
    static TrayMenu& shared();
    explicit TrayMenu(QObject* parent = nullptr);
    ~TrayMenu() override;

    // Shows the icon; once.
    void install();
    QSystemTrayIcon* icon() const { return trayIcon; }
    // Shows the capture state: the active glyph, or the seconds of a countdown.
    void setState(bool active, std::optional<int> countdown);
    // Opens the menu at the pointer.
    void openMenu();

private:
    QSystemTrayIcon* trayIcon = nullptr;
    QPointer<QMenu> menu;
};
