/*
 * Converts between values, fractions of the range and positions on the track, without any state.
 */
#include "KivEditor/EditorChrome/PanelSliderMath.h"

#include <algorithm>
#include <cmath>

namespace PanelSliderMath {

namespace {
// The floor keeps the division in `fraction` defined when both ends of the range are equal.
double sliderSpan(const Range& range)
{
    return std::max(range.upper - range.lower, 0.0001);
}
} // namespace

double fraction(double value, const Range& range)
{
    return std::clamp((value - range.lower) / sliderSpan(range), 0.0, 1.0);
}

double knobCentre(double width, double fraction)
{
    // The right-hand limit is applied last, so it wins on tracks narrower than 14.
    return std::min(width - 7, std::max(7.0, width * fraction));
}

std::optional<double> report(double x, double width, double value, const Range& range)
{
    const double t = std::clamp(width > 1 ? x / width : x, 0.0, 1.0);
    const double raw = range.lower + t * sliderSpan(range);
    // For 0 to 100 in steps of 5, a pointer at 50 of 160 gives 31.25, then 6.25 steps, then 30.
    const double stepped = std::round(raw / range.step) * range.step;
    const double next = std::min(range.upper, std::max(range.lower, stepped));
    if (std::abs(next - value) > 0.01 * range.step)
        return next;
    return std::nullopt;
}

} // namespace PanelSliderMath
