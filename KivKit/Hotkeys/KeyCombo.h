#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <optional>

// One keyboard shortcut: a key by its place on the keyboard (a virtual key code of the Apple ANSI
// layout: A = 0, 4 = 21, Space = 49, …) and the shift, control, option and command bits of the
// key-event modifier flags. System-wide, command is the Super key, control is Ctrl, option is Alt.
struct KeyCombo {
    static constexpr quint64 shift = 0x20000;
    static constexpr quint64 control = 0x40000;
    static constexpr quint64 option = 0x80000;
    static constexpr quint64 command = 0x100000;
    static constexpr quint64 modifierMask = shift | control | option | command;

    // Only the four modifier bits are kept.
    constexpr KeyCombo(quint32 keyCode, quint64 modifiers)
        : keyCode(keyCode)
        , modifiers(modifiers & modifierMask)
    { }

    quint32 keyCode;
    quint64 modifiers;

    bool operator==(const KeyCombo&) const = default;

    // {"keyCode": n, "modifiers": n}. Reading takes the two numbers as they stand; none when a key
    // is missing or holds no unsigned whole number.
    QJsonObject toJson() const;
    static std::optional<KeyCombo> fromJson(const QJsonValue& value);

    // The modifiers in the legacy hotkey-service layout: command 0x100, shift 0x200, option 0x800,
    // control 0x1000.
    quint32 carbonModifiers() const;
    // The modifiers as the keys that hold them system-wide: command → Meta (Super), control →
    // Ctrl, option → Alt, shift → Shift.
    Qt::KeyboardModifiers qtModifiers() const;

    // The shortcut as shown everywhere: the modifier names in Qt's order and words, then the key's
    // name, joined by "+" ("Meta+Shift+4", "Meta+Ctrl+C").
    QString displayString() const;
    // The display name of one key: Qt's name of a named key ("Return", "Space", "Esc", "F5", "Left"),
    // else the character the key types in the current layout, upper-cased ("4", "C", "Ö"; empty
    // for a key without a character); "?" when no layout is available.
    static QString keyName(quint32 keyCode);
    // The one way a shortcut is written: modifier names as Qt writes them, then the key name.
    static QString shortcutText(Qt::KeyboardModifiers modifiers, const QString& keyName);
};

template <> struct std::hash<KeyCombo> {
    std::size_t operator()(const KeyCombo& combo) const noexcept
    {
        return std::hash<quint64> {}((static_cast<quint64>(combo.keyCode) << 32) ^ combo.modifiers);
    }
};

inline size_t qHash(const KeyCombo& combo, size_t seed = 0) noexcept
{
    return std::hash<KeyCombo> {}(combo) ^ seed;
}
