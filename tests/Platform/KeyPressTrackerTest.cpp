#include "Platform/KeyPressTracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One key event as a client receives it: 'p' press, 'r' release, 'u' the server reports the key
// up (a resync after the keyboard was elsewhere); then the server time.
struct Event {
    char kind;
    uint32_t time;
};

// The presses counted as new, as a string of 'n' (new) and 'r' (repeat), in order.
std::string judge(bool detectable, const std::vector<Event>& events)
{
    constexpr uint8_t key = 13; // the 4 key
    KeyPressTracker tracker;
    tracker.setDetectableRepeat(detectable);
    std::string verdicts;
    for (const Event& event : events) {
        if (event.kind == 'p') {
            verdicts += tracker.press(key, event.time) ? 'n' : 'r';
        } else if (event.kind == 'r') {
            tracker.release(key, event.time);
        } else {
            tracker.resync({});
        }
    }
    return verdicts;
}

TEST(KeyPressTrackerTest, NewPressesAndAutoRepeatInBothRepeatModes)
{
    struct Row {
        const char* name;
        bool detectable;
        std::vector<Event> events;
        std::string verdicts;
    };
    const Row rows[] = {
        { "held presses 150 ms apart, each released", false,
            { { 'p', 1000 }, { 'r', 1150 }, { 'p', 1400 }, { 'r', 1550 }, { 'p', 1800 }, { 'r', 1950 } },
            "nnn" },
        // The fault that dropped every second press: the release went to a window of ours that had
        // taken the keyboard, and was never counted.
        { "release seen on our own window, then a new press", false,
            { { 'p', 1000 }, { 'r', 1150 }, { 'p', 1400 } }, "nn" },
        { "held for a second: release-and-press pairs share a time", false,
            { { 'p', 1000 }, { 'r', 1660 }, { 'p', 1660 }, { 'r', 1700 }, { 'p', 1700 }, { 'r', 2000 } },
            "nrr" },
        { "release missed (another program had the keyboard), then a new press", false,
            { { 'p', 1000 }, { 'p', 1400 } }, "nn" },
        { "detectable: a held key repeats presses alone", true,
            { { 'p', 1000 }, { 'p', 1660 }, { 'p', 1700 }, { 'r', 2000 }, { 'p', 2300 } }, "nrrn" },
        { "detectable: release missed, the server says the key is up", true,
            { { 'p', 1000 }, { 'u', 0 }, { 'p', 1400 } }, "nn" },
        // The release reached another program's window (ours had let the keyboard go) and the
        // keyboard never came back to us: only the moment tells the next press from a repeat.
        { "detectable: release missed, a new press seconds later", true,
            { { 'p', 1000 }, { 'p', 3500 }, { 'r', 3650 }, { 'p', 6000 } }, "nnn" },
        { "detectable: release missed, a new press sooner than the repeat delay", true,
            { { 'p', 1000 }, { 'p', 1400 } }, "nn" },
        { "detectable: a held key's repeats, late on a busy server, then a new press", true,
            { { 'p', 1000 }, { 'p', 1700 }, { 'p', 1790 }, { 'p', 1830 }, { 'p', 3000 } }, "nrrrn" },
        { "a release and a later press at another time", true,
            { { 'p', 1000 }, { 'r', 1150 }, { 'p', 1151 } }, "nn" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(judge(row.detectable, row.events), row.verdicts);
    }
}

TEST(KeyPressTrackerTest, AResyncForgetsOnlyTheKeysThatAreUp)
{
    KeyPressTracker tracker;
    tracker.setDetectableRepeat(true);
    EXPECT_TRUE(tracker.press(13, 100));
    EXPECT_TRUE(tracker.press(133, 100)); // Super, held
    std::array<uint8_t, 32> keymap {};
    keymap[133 / 8] |= uint8_t(1u << (133 % 8));
    tracker.resync(keymap);
    EXPECT_FALSE(tracker.isDown(13));
    EXPECT_TRUE(tracker.isDown(133));
    EXPECT_FALSE(tracker.press(133, 800)) << "still held: a repeat";
    EXPECT_TRUE(tracker.press(13, 800));
}

} // namespace
