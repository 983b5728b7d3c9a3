#include "KeyPressTracker.h"

bool KeyPressTracker::press(uint8_t keycode, uint32_t time)
{
    Key& key = keys[keycode];
    // A repeat without detection arrives as a release and a press sharing one time stamp.
    const bool repeatPair = !key.down && key.time && *key.time == time;
    // With detection a held key repeats its press alone. Without it a press of a key still
    // recorded as down means its release went elsewhere: a new press.
    const bool heldRepeat = key.down && detectableRepeat;
    key.down = true;
    key.time = time;
    return !repeatPair && !heldRepeat;
}

void KeyPressTracker::release(uint8_t keycode, uint32_t time)
{
    keys[keycode] = Key { false, time };
}

void KeyPressTracker::resync(const std::array<uint8_t, 32>& keymap)
{
    for (int code = 0; code < 256; ++code) {
        const bool downNow = (keymap[code / 8] >> (code % 8)) & 1;
        if (keys[code].down && !downNow)
            keys[code] = Key {};
    }
}
