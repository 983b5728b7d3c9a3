#include "KeyPressTracker.h"

namespace {

// How far the server's repeats may stray from their timing: a busy server sends them late, and a
// timer never fires early by more than a tick.
constexpr uint32_t earlyBy = 20;
constexpr uint32_t lateBy = 400;

} // namespace

bool KeyPressTracker::atRepeatMoment(const Key& key, uint32_t time) const
{
    if (!key.time)
        return true;
    // Server times wrap after 49 days; the difference stays right across the wrap.
    const uint32_t since = time - *key.time;
    if (key.repeating)
        return since <= repeatInterval + lateBy;
    return since + earlyBy >= repeatDelay && since <= repeatDelay + lateBy;
}

bool KeyPressTracker::press(uint8_t keycode, uint32_t time)
{
    Key& key = keys[keycode];
    // A repeat without detection arrives as a release and a press sharing one time stamp.
    const bool repeatPair = !key.down && key.time && *key.time == time;
    // With detection a held key repeats its press alone, first after the delay, then at the
    // interval. A press of a key still recorded as down at any other moment means its release went
    // elsewhere: a new press. Without detection such a press is always a new one.
    const bool heldRepeat = key.down && detectableRepeat && atRepeatMoment(key, time);
    key.repeating = repeatPair || heldRepeat;
    key.down = true;
    key.time = time;
    return !repeatPair && !heldRepeat;
}

void KeyPressTracker::release(uint8_t keycode, uint32_t time)
{
    keys[keycode] = Key { false, time, false };
}

void KeyPressTracker::resync(const std::array<uint8_t, 32>& keymap)
{
    for (int code = 0; code < 256; ++code) {
        const bool downNow = (keymap[code / 8] >> (code % 8)) & 1;
        if (keys[code].down && !downNow)
            keys[code] = Key {};
    }
}
