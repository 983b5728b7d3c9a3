#pragma once

#include <QtGlobal>

#include <optional>

// Keys are stored by their place on the keyboard, as the virtual key codes of the Apple ANSI layout
// (A = 0, 4 = 21, Escape = 53, …). One fixed table ties each of those places to the Linux input
// code (evdev) of the key in the same place; an X key code is the evdev code + 8.
namespace KeyPositions {

// The evdev code of the key in that place; none when the code names no key of a PC keyboard.
std::optional<int> evdevCode(quint32 virtualKey);
// The virtual key code of the key in that place; none for keys the table does not know.
std::optional<quint32> virtualKey(int evdevCode);

inline std::optional<int> xKeycode(quint32 virtualKey)
{
    const auto evdev = evdevCode(virtualKey);
    return evdev ? std::optional<int>(*evdev + 8) : std::nullopt;
}

} // namespace KeyPositions
