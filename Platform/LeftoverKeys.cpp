#include "LeftoverKeys.h"

void LeftoverKeys::keyboardTaken(Window window, const std::array<uint8_t, 32>& keymap)
{
    for (int code = 0; code < 256; ++code) {
        Key& key = keys[code];
        const bool down = (keymap[code / 8] >> (code % 8)) & 1;
        if (!down) {
            key = Key {};
        } else if (key.pressedIn == window) {
            // Back to the window that saw it go down (a menu of its own closed): its release is
            // that window's again.
            key.leftover = false;
            key.releasedAt.reset();
        } else if (!key.leftover) {
            key.leftover = true;
            key.releasedAt.reset();
        }
    }
}

bool LeftoverKeys::dropPress(Window window, uint8_t keycode, uint32_t time)
{
    Key& key = keys[keycode];
    if (key.leftover) {
        // Without detection a held key's repeat is a press at its release's time, and a press
        // with no release before it went down after the window took the keyboard (the keymap was
        // read a moment later): a new one. With detection a held key repeats presses alone.
        const bool repeat = key.releasedAt ? *key.releasedAt == time : detectableRepeat;
        key.releasedAt.reset();
        if (repeat)
            return true;
        key.leftover = false;
    }
    key.pressedIn = window;
    return false;
}

bool LeftoverKeys::dropRelease(uint8_t keycode, uint32_t time)
{
    Key& key = keys[keycode];
    if (!key.leftover) {
        key.pressedIn = 0;
        return false;
    }
    if (detectableRepeat)
        key = Key {};
    else
        key.releasedAt = time;
    return true;
}
