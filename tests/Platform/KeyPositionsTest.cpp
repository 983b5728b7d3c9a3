#include "Platform/KeyPositions.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(KeyPositionsTest, KeysMapByTheirPlaceOnTheKeyboardBothWays)
{
    struct Row {
        quint32 virtualKey;
        std::optional<int> evdev;
    };
    const Row rows[] = {
        { 0, 30 }, // A
        { 21, 5 }, // 4
        { 23, 6 }, // 5: the codes of 5 and 6 are not in keyboard order
        { 29, 11 }, // 0
        { 50, 41 }, // ` left of 1
        { 10, 86 }, // the ISO key between left Shift and Z
        { 53, 1 }, // Escape
        { 49, 57 }, // Space
        { 122, 59 }, // F1
        { 111, 88 }, // F12
        { 105, 99 }, // F13 sits where Print Screen is
        { 126, 103 }, // Up
        { 55, 125 }, // left Command = left Super
        { 0x34, std::nullopt },
        { 0x3F, std::nullopt }, // Fn has no place of its own
        { 70000, std::nullopt },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.virtualKey);
        EXPECT_EQ(KeyPositions::evdevCode(row.virtualKey), row.evdev);
        if (row.evdev) {
            EXPECT_EQ(KeyPositions::virtualKey(*row.evdev), row.virtualKey);
            EXPECT_EQ(KeyPositions::xKeycode(row.virtualKey), *row.evdev + 8);
        }
    }
    EXPECT_EQ(KeyPositions::virtualKey(0), std::nullopt);
    EXPECT_EQ(KeyPositions::virtualKey(127), std::nullopt) << "the PC menu key has no Apple counterpart";
}

TEST(KeyPositionsTest, NoTwoKeysShareAPlace)
{
    std::set<int> places;
    int known = 0;
    for (quint32 key = 0; key < 256; ++key) {
        if (const auto evdev = KeyPositions::evdevCode(key)) {
            ++known;
            EXPECT_TRUE(places.insert(*evdev).second) << "evdev " << *evdev << " twice";
            EXPECT_EQ(KeyPositions::virtualKey(*evdev), key);
        }
    }
    EXPECT_EQ(known, 116);
}

} // namespace
