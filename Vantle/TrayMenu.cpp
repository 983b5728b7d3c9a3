/*
 * Keeps one tray icon and opens a newly built menu from it. The icon has to be installed first:
 * until then a state change is dropped.
 */
#include "Vantle/TrayMenu.h"

#include "KivKit/StatusGlyph.h"
#include "Vantle/MainMenu.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

TrayMenu& TrayMenu::shared()
{
    // Held by pointer, so no static destructor runs it after the application object is gone.
    static TrayMenu* const tray = new TrayMenu;
    return *tray;
}

TrayMenu::TrayMenu(QObject* parent)
    : QObject(parent)
{
}

TrayMenu::~TrayMenu()
{
    // Null once a closed menu has deleted itself; deleting null does nothing.
    delete menu;
}

void TrayMenu::install()
{
    if (trayIcon)
        return;
    trayIcon = new QSystemTrayIcon(StatusGlyph::icon(false, std::nullopt), this);
    trayIcon->setToolTip(QStringLiteral("Vantle"));
    connect(trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
            openMenu();
    });
    trayIcon->show();
}

void TrayMenu::setState(bool active, std::optional<int> countdown)
{
    if (trayIcon)
        trayIcon->setIcon(StatusGlyph::icon(active, countdown));
}

void TrayMenu::openMenu()
{
    // Built anew each time, so titles, shortcuts and the timer seconds are current.
    delete menu;
    menu = MainMenu::shared().trayMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(QCursor::pos());
}
