#pragma once

#include "KivKit/Hotkeys/HotkeyAction.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One tip of Home's tip card, its texts already in the interface language.
struct HomeTip {
    QString id;
    QString title;
    QString body;
    // The global shortcut the card shows as a key chip.
    std::optional<HotkeyAction> hotkey;
    // The recent-text kind the tip teaches: not shown while a recent grab of that kind exists.
    std::optional<QString> ocrKind;
    // What "Try it" does; none offers no "Try it".
    std::function<void()> action;

    // The tips in their order, built afresh so that the texts follow the language: six, or five
    // without the translation tip where this system cannot translate.
    static QList<HomeTip> all(bool canTranslate);
};

// The notes on what the running version brought.
namespace HomeWhatsNew {
QString version();
QStringList notes();
} // namespace HomeWhatsNew
