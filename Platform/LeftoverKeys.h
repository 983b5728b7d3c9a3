#pragma once

#include <array>
#include <cstdint>
#include <optional>

// Keeps a window of ours that has just taken the keyboard from acting on keys that were already
// down when it took it: the hotkey that opened it (a held C would copy colour after colour in the
// inspector), the Escape that closed the window before it. Such a leftover key is ignored, its
// auto-repeat included, until it has been released and pressed again. A key that went down in the
// same window stays that window's. Plain state, fed with the key and focus events this client gets;
// main thread.
class LeftoverKeys {
public:
    using Window = uint32_t;

    // How the server marks auto-repeat for this client (see KeyPressTracker): with detection a held
    // key repeats presses alone, without it release-and-press pairs sharing one time stamp.
    void setDetectableRepeat(bool on) { detectableRepeat = on; }

    // `window` took the keyboard (it got the focus, or grabbed it); `keymap`: the keys down now, a
    // bit per keycode as QueryKeymap gives it.
    void keyboardTaken(Window window, const std::array<uint8_t, 32>& keymap);

    // Whether the press or release that `window` gets is a leftover's, to be dropped.
    [[nodiscard]] bool dropPress(Window window, uint8_t keycode, uint32_t time);
    [[nodiscard]] bool dropRelease(uint8_t keycode, uint32_t time);

    bool isLeftover(uint8_t keycode) const { return keys[keycode].leftover; }

private:
    struct Key {
        // The window of ours that saw the key go down; 0 when none did.
        Window pressedIn = 0;
        bool leftover = false;
        // A leftover's dropped release: the press of a repeat pair follows at the same time.
        std::optional<uint32_t> releasedAt;
    };

    std::array<Key, 256> keys {};
    bool detectableRepeat = false;
};
