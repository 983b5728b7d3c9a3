#pragma once

#include <Qt>

#include <array>
#include <cstdint>
#include <optional>

// What the X server's modifier mapping says about the keyboard: which of Mod1–Mod5 the Alt, Super
// and Num Lock keys set. Usually Mod1, Mod4 and Mod2.
namespace X11Keyboard {

struct ModifierMasks {
    uint16_t alt = 0;
    uint16_t super = 0;
    uint16_t numLock = 0;
};

// Asks the server afresh (one round trip); the usual masks when it cannot be asked.
ModifierMasks modifierMasks();
// The X modifier state of Shift, Control, Alt and Meta (= Super).
uint16_t stateFor(Qt::KeyboardModifiers modifiers, const ModifierMasks& masks);

// The keys down now, a bit per keycode (one round trip); none without a server.
std::optional<std::array<uint8_t, 32>> keysDown();

// Whether the server marks auto-repeat for this application's connection by presses alone (XKB's
// detectable auto-repeat) rather than by release-and-press pairs. The flag is per client and the
// connection is Qt's, which tells repeats by the pairs: it is read, never changed.
bool detectableAutoRepeat();

struct RepeatTiming {
    uint32_t delayMs = 0;
    uint32_t intervalMs = 0;
};
// How the server repeats a held key: after how long first, then how often (one round trip); none
// without XKB.
std::optional<RepeatTiming> repeatTiming();

} // namespace X11Keyboard
