#pragma once

#include <array>
#include <cstdint>
#include <optional>

// Tells a new press of a key from the auto-repeat of a key held down, from the key events one X
// client sees. The server marks a repeat in one of two ways, chosen per client: by default a held
// key sends a release and a press with the same time stamp over and over; with detectable
// auto-repeat it sends presses alone until the real release. Every event the client sees counts,
// whichever of its windows it went to: a window that takes the keyboard while a key is down gets
// that key's release. Plain state, fed by the caller; main thread.
class KeyPressTracker {
public:
    void setDetectableRepeat(bool on) { detectableRepeat = on; }
    bool isDetectableRepeat() const { return detectableRepeat; }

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
    };

    std::array<Key, 256> keys {};
    bool detectableRepeat = false;
};
