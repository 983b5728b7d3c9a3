// The slider's arithmetic: what a value shows and what a press writes (snapped to a step counted
// from zero, halves away from zero, held to the range).
#include "KivPlus/Kit/PlusTrack.h"

#include <gtest/gtest.h>

// Checks two static functions against tables: one turns a value into the filled share of the
// track, the other turns a press position into a value. No widget is built, so results depend on
// the arguments alone.
TEST(PlusTrackTest, FractionShowsTheValuesShareOfTheRange)
{
    struct Row {
        const char* name;
        double value, lower, upper, fraction;
    };
    const Row rows[] = {
        { "middle", 5, 0, 10, 0.5 },
        { "below the range shows empty", -3, 0, 10, 0 },
        { "above the range shows full", 14, 0, 10, 1 },
        { "equal bounds at the bound", 4, 4, 4, 0 },
        { "equal bounds above", 5, 4, 4, 1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_DOUBLE_EQ(PlusTrack::fraction(row.value, row.lower, row.upper), row.fraction);
    }
}

// The position is mapped onto the range, snapped, then held to the bounds. On 1…10 by 4, a press
// at 100 gives 10, snaps to 12 and comes back to 10; one at 10 gives 1.9, snaps to 0 and is raised
// to 1.
TEST(PlusTrackTest, PressWritesTheSnappedValueAtThePoint)
{
    struct Row {
        const char* name;
        double x, width, lower, upper, step, value;
    };
    // In the last row the width 0.2 counts as 1, so 0.5 is the middle and gives 5.
    const Row rows[] = {
        { "a quarter of 0…10 is 2.5, rounded away from zero", 25, 100, 0, 10, 1, 3 },
        { "steps count from zero: 1…10 by 4 near the start", 10, 100, 1, 10, 4, 1 },
        { "…then 4", 40, 100, 1, 10, 4, 4 },
        { "…then 8", 75, 100, 1, 10, 4, 8 },
        { "…then the upper bound", 100, 100, 1, 10, 4, 10 },
        { "left of the track", -20, 100, 0, 10, 1, 0 },
        { "right of the track", 180, 100, 0, 10, 1, 10 },
        { "no step keeps the exact value", 33, 100, 0, 1, 0, 0.33 },
        { "a half step", 27, 100, 1, 14, 0.5, 4.5 },
        { "equal bounds write the bound", 60, 100, 7, 7, 1, 7 },
        { "a track narrower than a pixel counts as one", 0.5, 0.2, 0, 10, 1, 5 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(PlusTrack::valueAt(row.x, row.width, row.lower, row.upper, row.step), row.value, 1e-9);
    }
    // Every press on 1…10 by 4 lands on one of four values.
    for (int x = 0; x <= 200; ++x) {
        const double v = PlusTrack::valueAt(x, 200, 1, 10, 4);
        EXPECT_TRUE(v == 1 || v == 4 || v == 8 || v == 10) << x << " gave " << v;
    }
}
