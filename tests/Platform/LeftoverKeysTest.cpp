#include "Platform/LeftoverKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint8_t keyC = 54;
constexpr LeftoverKeys::Window overlay = 0x400001, home = 0x600001, menu = 0x600010;

// What one window of ours gets, in order: 't' it takes the keyboard (the keymap says whether C is
// down then), 'p' a press of C, 'r' a release of C; then the server time.
struct WindowKeyEvent {
    char kind;
    LeftoverKeys::Window window;
    uint32_t time; // for 't': 1 when C is down
};

// What happens to each press and release, in order: 'k' kept, 'd' dropped.
std::string leftoverVerdicts(bool detectable, const std::vector<WindowKeyEvent>& events)
{
    LeftoverKeys keys;
    keys.setDetectableRepeat(detectable);
    std::string verdicts;
    for (const WindowKeyEvent& event : events) {
        if (event.kind == 't') {
            std::array<uint8_t, 32> keymap {};
            if (event.time)
                keymap[keyC / 8] |= uint8_t(1u << (keyC % 8));
            keys.keyboardTaken(event.window, keymap);
        } else if (event.kind == 'p') {
            verdicts += keys.dropPress(event.window, keyC, event.time) ? 'd' : 'k';
        } else {
            verdicts += keys.dropRelease(keyC, event.time) ? 'd' : 'k';
        }
    }
    return verdicts;
}

TEST(LeftoverKeysTest, KeysDownWhenAWindowTakesTheKeyboardWaitForTheirRelease)
{
    struct Row {
        const char* name;
        bool detectable;
        std::vector<WindowKeyEvent> events;
        std::string verdicts;
    };
    const Row rows[] = {
        // The hotkey's own key, held for a second into the window it opened.
        { "held into the window it opened: repeat pairs and release dropped, next press kept", false,
            { { 't', overlay, 1 }, { 'r', overlay, 1660 }, { 'p', overlay, 1660 }, { 'r', overlay, 1700 },
                { 'p', overlay, 1700 }, { 'r', overlay, 2000 }, { 'p', overlay, 2300 },
                { 'r', overlay, 2450 } },
            "dddddkk" },
        { "detectable: lone repeated presses dropped until the release", true,
            { { 't', overlay, 1 }, { 'p', overlay, 1660 }, { 'p', overlay, 1700 }, { 'r', overlay, 2000 },
                { 'p', overlay, 2300 }, { 'r', overlay, 2450 } },
            "dddkk" },
        // The keymap is read a moment after the window took the keyboard: a key pressed in between
        // reads as down, but its press comes alone, with no release before it.
        { "pressed just after the window took the keyboard: a new press", false,
            { { 't', overlay, 1 }, { 'p', overlay, 1000 }, { 'r', overlay, 1150 } }, "kk" },
        { "released before the keymap was read: nothing left over", false,
            { { 't', overlay, 0 }, { 'r', overlay, 1000 }, { 'p', overlay, 1200 } }, "kk" },
        // Escape closed the overlay and Home got the keyboard back with Escape still down.
        { "pressed in one window of ours, left over in the next", false,
            { { 'p', overlay, 100 }, { 't', home, 1 }, { 'r', home, 660 }, { 'p', home, 660 },
                { 'r', home, 800 }, { 'p', home, 1000 } },
            "kdddk" },
        // A window taking the keyboard again (the window manager's focus after its own grab) keeps
        // the keys that went down in it, or their release would never come.
        { "pressed in the window that takes the keyboard again: still its own", false,
            { { 'p', overlay, 100 }, { 't', overlay, 1 }, { 'r', overlay, 660 }, { 'p', overlay, 660 },
                { 'r', overlay, 800 } },
            "kkkk" },
        { "a menu of the window took it for a while, then gave it back", true,
            { { 'p', home, 100 }, { 't', menu, 1 }, { 'p', menu, 660 }, { 't', home, 1 }, { 'p', home, 700 },
                { 'r', home, 800 } },
            "kdkk" },
        { "released where we did not see it, up when the next window takes the keyboard", false,
            { { 't', overlay, 1 }, { 't', home, 0 }, { 'p', home, 3000 } }, "k" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(leftoverVerdicts(row.detectable, row.events), row.verdicts);
    }
}

TEST(LeftoverKeysTest, OnlyTheKeysDownAreLeftOver)
{
    LeftoverKeys keys;
    std::array<uint8_t, 32> keymap {};
    for (const uint8_t down : { 8, 133, 255 })
        keymap[down / 8] |= uint8_t(1u << (down % 8));
    keys.keyboardTaken(overlay, keymap);
    for (int code = 8; code < 256; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(keys.isLeftover(static_cast<uint8_t>(code)), code == 8 || code == 133 || code == 255);
    }
}

} // namespace
