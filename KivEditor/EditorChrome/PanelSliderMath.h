#pragma once

#include <optional>

// The rules of the panel's slider, apart from its widget: where the knob stands and which value a
// pointer position reports.
namespace PanelSliderMath {

struct Range {
    double lower;
    double upper;
    double step;
};

// Where `value` lies in the range, 0…1.
double fraction(double value, const Range& range);
// The knob's centre on a track `width` wide, kept 7 units inside either end.
double knobCentre(double width, double fraction);
// The value a pointer at `x` on a track `width` wide reports to a slider showing `value`: the
// nearest whole multiple of the step (counted from 0), clamped to the range; none when it is
// within a hundredth of a step of `value`, so one drag reports each step once.
std::optional<double> report(double x, double width, double value, const Range& range);

} // namespace PanelSliderMath
