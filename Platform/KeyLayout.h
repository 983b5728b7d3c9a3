#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// What the keys say in the current keyboard layout. Of the layouts configured on the keyboard the
// first one that types Latin letters is used, whichever layout is active at the moment, so that a
// Vietnamese or Russian layout in use still names keys by their Latin letters.
namespace KeyLayout {

// The character that the key in that place (a virtual key code, see KeyPositions) types without
// modifiers, upper-cased; empty when the key types no character or has no place on a PC keyboard.
// None when no layout data is available (no X server).
std::optional<QString> keyText(quint32 virtualKey);
// The level-0 symbol of an X keycode (a key event's native scan code) as text, as typed: the
// character without Shift or any other level, in the first Latin layout; empty for keys that type
// no character; none without layout data.
std::optional<QString> levelZeroText(quint32 xKeycode);

} // namespace KeyLayout
