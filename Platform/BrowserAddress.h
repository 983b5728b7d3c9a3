#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// The address in the address bar of a running browser, read through the desktop's accessibility
// bus (AT-SPI): the browser application's front window (the active one, else its first), the
// first editable entry inside one of that window's toolbars, its text. Browsers expose their
// windows there only while accessibility is on (GNOME_ACCESSIBILITY=1, or an assistive technology
// running); a browser that exposes nothing gives none.
//
// Blocking: every call waits for the buses (each wait limited to `timeout`). Never on the GUI
// thread.
class BrowserAddress {
public:
    // `sessionBus`: the address of the session bus that names the accessibility bus (empty: this
    // process's DBUS_SESSION_BUS_ADDRESS).
    explicit BrowserAddress(
        QString sessionBus = {}, std::chrono::milliseconds timeout = std::chrono::milliseconds(1500));

    // The address of the front window of the first browser that gives one. Browsers whose
    // application name contains one of `preferred` (case-insensitive) are asked first, in that
    // order; the others follow in the order the accessibility registry lists them.
    std::optional<QString> read(const QStringList& preferred) const;

    // Whether an application of that accessible name is a web browser.
    static bool isBrowserName(const QString& name);

private:
    QString sessionBus;
    std::chrono::milliseconds timeout;
};
