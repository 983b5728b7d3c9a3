/*
 * Converts a key code and its modifier bits to and from JSON, into the flag sets of other systems,
 * and into text for display. Reading JSON yields either a whole combination or none. For display,
 * the bits are first translated to Qt modifiers, the key is named from a fixed table or the
 * keyboard layout, and shortcutText joins the two.
 */
#include "KivKit/Hotkeys/KeyCombo.h"

#include "Platform/KeyLayout.h"

#include <QKeyCombination>
#include <QKeySequence>

#include <array>
#include <cmath>
#include <utility>

namespace {

// Keys whose name is a word rather than the character they type.
constexpr std::array<std::pair<quint32, Qt::Key>, 21> namedKeys { {
    { 36, Qt::Key_Return },
    { 48, Qt::Key_Tab },
    { 49, Qt::Key_Space },
    { 51, Qt::Key_Backspace },
    { 53, Qt::Key_Escape },
    { 123, Qt::Key_Left },
    { 124, Qt::Key_Right },
    { 126, Qt::Key_Up },
    { 125, Qt::Key_Down },
    { 122, Qt::Key_F1 },
    { 120, Qt::Key_F2 },
    { 99, Qt::Key_F3 },
    { 118, Qt::Key_F4 },
    { 96, Qt::Key_F5 },
    { 97, Qt::Key_F6 },
    { 98, Qt::Key_F7 },
    { 100, Qt::Key_F8 },
    { 101, Qt::Key_F9 },
    { 109, Qt::Key_F10 },
    { 103, Qt::Key_F11 },
    { 111, Qt::Key_F12 },
} };

// JSON numbers are read as doubles, so a fraction, a negative or a value above the limit must be
// refused before the cast: 21 passes, 21.5 and -1 do not. Both limits used below convert to double
// exactly.
std::optional<quint64> unsignedNumber(const QJsonValue& value, quint64 limit)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number < 0 || number > static_cast<double>(limit) || std::floor(number) != number)
        return std::nullopt;
    return static_cast<quint64>(number);
}

} // namespace

QJsonObject KeyCombo::toJson() const
{
    return QJsonObject { { QStringLiteral("keyCode"), static_cast<qint64>(keyCode) },
        { QStringLiteral("modifiers"), static_cast<qint64>(modifiers) } };
}

std::optional<KeyCombo> KeyCombo::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto keyCode = unsignedNumber(object.value(QLatin1String("keyCode")), 0xFFFFFFFFu);
    // The limit is 2 to the power of 53, up to which a double holds every whole number exactly.
    const auto modifiers = unsignedNumber(object.value(QLatin1String("modifiers")), (quint64(1) << 53));
    // A missing member reads as undefined, fails the number check and so refuses the whole object.
    if (!keyCode || !modifiers)
        return std::nullopt;
    return KeyCombo(static_cast<quint32>(*keyCode), *modifiers);
}

// Each known bit adds its own flag, so command with shift gives 0x100 | 0x200 = 0x300; other bits
// are ignored.
quint32 KeyCombo::carbonModifiers() const
{
    quint32 flags = 0;
    if (modifiers & command)
        flags |= 0x100;
    if (modifiers & shift)
        flags |= 0x200;
    if (modifiers & option)
        flags |= 0x800;
    if (modifiers & control)
        flags |= 0x1000;
    return flags;
}

// Command becomes Meta and option becomes Alt. Bits other than these four are dropped, so
// combinations that differ only there ask for the same Qt modifiers.
Qt::KeyboardModifiers KeyCombo::qtModifiers() const
{
    Qt::KeyboardModifiers keys;
    if (modifiers & command)
        keys |= Qt::MetaModifier;
    if (modifiers & control)
        keys |= Qt::ControlModifier;
    if (modifiers & option)
        keys |= Qt::AltModifier;
    if (modifiers & shift)
        keys |= Qt::ShiftModifier;
    return keys;
}

QString KeyCombo::displayString() const
{
    return shortcutText(qtModifiers(), keyName(keyCode));
}

QString KeyCombo::keyName(quint32 keyCode)
{
    // The table is searched before the layout, so these keys show Qt's name for them; a key found
    // in neither shows as "?".
    for (const auto& [code, key] : namedKeys) {
        if (code == keyCode)
            return QKeySequence(key).toString(QKeySequence::NativeText);
    }
    return KeyLayout::keyText(keyCode).value_or(QStringLiteral("?"));
}

QString KeyCombo::shortcutText(Qt::KeyboardModifiers modifiers, const QString& keyName)
{
    // Qt writes the modifiers before any key in its own order and words ("Meta+Ctrl+Alt+Shift+");
    // a placeholder key gets them written, and the real name takes its place.
    const QString withPlaceholder
        = QKeySequence(QKeyCombination(modifiers, Qt::Key_A)).toString(QKeySequence::NativeText);
    // The placeholder's name is the single letter A, so chopping one character leaves the
    // modifiers and their last separator: "Ctrl+A" becomes "Ctrl+", and the key name follows.
    return withPlaceholder.chopped(1) + keyName;
}
