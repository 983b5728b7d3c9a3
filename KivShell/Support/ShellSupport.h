#pragma once

#include "KivKit/Hotkeys/KeyCombo.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <Qt>

#include <optional>

// Display texts shared by the shell's menus and lists. Main thread.

// The date and time for display in the interface language: "Today", "Yesterday" or "Tomorrow"
// in place of the date when it is one of those days, else the short date; then the short time.
QString relativeDateText(const QDateTime& date);
// A relative date against a given moment (the clock of relativeDateText).
QString relativeDateText(const QDateTime& date, const QDateTime& now);
// The relative date, then a shorter form for a narrow place that keeps what matters: the time
// alone for today ("9:05 AM"), the day alone for any other day ("Yesterday", "2/18/26").
QStringList relativeDateForms(const QDateTime& date, const QDateTime& now);

// A key combination for display, written the one way every shortcut is shown; "—" without one.
QString shortcutText(const std::optional<KeyCombo>& combo);

// The key a menu item binds for a hotkey's key code: function and arrow keys, Return, Tab, Space,
// Delete (Backspace) and Escape by name, else the key's single character in the current layout;
// none when the key has no one-character name.
std::optional<Qt::Key> menuKeyEquivalent(quint32 keyCode);

// Whether a shell view is drawn in the dark appearance; list tiles choose their colours by it.
struct ShellPalette {
    bool dark = false;
};
