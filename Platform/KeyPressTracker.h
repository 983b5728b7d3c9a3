#pragma once

#include <array>
#include <cstdint>
#include <optional>

// Tells a new press of a key from the auto-repeat of a key held down, from the key events one X
// client sees. The server marks a repeat in one of two ways, chosen per client: by default a held
// key sends a release and a press with the same time stamp over and over; with detectable
// auto-repeat it sends presses alone until the real release. Every event the client sees counts,
// whichever of its windows it went to: a window that takes the keyboard while a key is down gets
// that key's release. A release can still reach another client where this one never sees it (its
// window had the focus when our grab ended): a key recorded as down is then pressed anew, and with
// detectable auto-repeat only the moment tells that press from a repeat, as the server repeats a
// held key first after its delay and then at its interval. Plain state, fed by the caller; main
// thread.
class KeyPressTracker {
public:
    void setDetectableRepeat(bool on) { detectableRepeat = on; }
    bool isDetectableRepeat() const { return detectableRepeat; }
    // The server's auto-repeat timing in milliseconds (XKB's repeat delay and interval).
    void setRepeatTiming(uint32_t delayMs, uint32_t intervalMs)
    {
        repeatDelay = delayMs;
        repeatInterval = intervalMs;
    }

    // Whether this press is a new one (false: the auto-repeat of a key held down).
    bool press(uint8_t keycode, uint32_t time);
    void release(uint8_t keycode, uint32_t time);

    // The server's own record of the keys down now (a bit per keycode, as KeymapNotify and
    // QueryKeymap give it): a key recorded as down that is up went up where this client did not
    // see it (another program's window had the keyboard), so its next press is a new one.
    void resync(const std::array<uint8_t, 32>& keymap);

    bool isDown(uint8_t keycode) const { return keys[keycode].down; }

private:
    struct Key {
        bool down = false;
        // The time of the latest event of the key, none when it is not known.
        std::optional<uint32_t> time;
        // Whether the server has begun repeating the press (detectable auto-repeat).
        bool repeating = false;
    };

    // Whether a press of a key recorded as down comes when the server would repeat it.
    bool atRepeatMoment(const Key& key, uint32_t time) const;

    std::array<Key, 256> keys {};
    bool detectableRepeat = false;
    // X's defaults until the server's own are known.
    uint32_t repeatDelay = 660;
    uint32_t repeatInterval = 40;
};
