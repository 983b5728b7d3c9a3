// The panel slider's knob position and stepping.
#include "KivEditor/EditorChrome/PanelSliderMath.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(PanelSliderMath, DragAcrossReportsEachStepOnce)
{
    const PanelSliderMath::Range range { 1, 16, 1 };
    const double width = 200;
    double value = 1;
    QList<double> reported;
    // A slow drag from the leading to the trailing end, then back and forth inside one step.
    for (double x = 0; x <= width; x += 0.5) {
        if (const auto v = PanelSliderMath::report(x, width, value, range)) {
            reported << *v;
            value = *v;
        }
    }
    QList<double> expected;
    for (int n = 2; n <= 16; ++n)
        expected << n;
    EXPECT_EQ(reported, expected);
    for (double x : { 195.0, 199.0, 196.0, 250.0 })
        EXPECT_FALSE(PanelSliderMath::report(x, width, value, range));
    // A click at the leading edge jumps to the lower bound.
    EXPECT_EQ(PanelSliderMath::report(0, width, 7, range), 1);
}

TEST(PanelSliderMath, StepsCountFromZeroAndStayInRange)
{
    // Darkness: 0.1…0.9 by 0.1; the middle of the track is 0.5.
    const PanelSliderMath::Range dim { 0.1, 0.9, 0.1 };
    const auto middle = PanelSliderMath::report(100, 200, 0.6, dim);
    ASSERT_TRUE(middle);
    EXPECT_NEAR(*middle, 0.5, 1e-12);
    // Zoom: multiples of 0.5 from 0, so 2.6 on the track gives 2.5.
    const PanelSliderMath::Range zoom { 2, 4, 0.5 };
    EXPECT_EQ(PanelSliderMath::report(60, 200, 4, zoom), 2.5);
    // Halves round away from zero: 1.5 of a step is 2 steps.
    EXPECT_EQ(PanelSliderMath::report(0.5, 1, 0, { 0, 3, 1 }), 2);
    // A track of width 1 or less takes x as the fraction itself.
    EXPECT_EQ(PanelSliderMath::report(0.5, 1, 0, { 0, 10, 1 }), 5);
    // An empty range still reports its bound.
    EXPECT_EQ(PanelSliderMath::report(150, 200, 4, { 5, 5, 1 }), 5);
}

TEST(PanelSliderMath, KnobStaysOnTheTrack)
{
    const PanelSliderMath::Range range { 1, 16, 1 };
    EXPECT_EQ(PanelSliderMath::fraction(-3, range), 0);
    EXPECT_EQ(PanelSliderMath::fraction(40, range), 1);
    EXPECT_EQ(PanelSliderMath::knobCentre(200, 0), 7);
    EXPECT_EQ(PanelSliderMath::knobCentre(200, 1), 193);
    EXPECT_EQ(PanelSliderMath::knobCentre(200, 0.5), 100);
}
