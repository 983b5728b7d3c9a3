/*
 * Turns colour components into 8-bit values and hashes colours.
 */
#include "KivFloat/RGBColor.h"

#include <algorithm>
#include <cmath>

int RGBColor::quantize(double component)
{
    // The negated test also sends NaN to 0.
    if (!(component > 0))
        return 0;
    return static_cast<int>(std::lround(std::min(component, 1.0) * 255.0));
}

size_t qHash(const RGBColor& color, size_t seed) noexcept
{
    // Adding 0.0 turns −0.0 into +0.0.
    return qHashMulti(seed, color.r + 0.0, color.g + 0.0, color.b + 0.0);
}
