/*
 * Converts between encoded sRGB and linear light, and takes sRGB to OKLab by linearising, mixing
 * the channels, taking cube roots and mixing again.
 */
#include "KivKit/Image/OKLab.h"

#include <cmath>

namespace OKLab {

double linearFromSRGB(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double srgbFromLinear(double v)
{
    // Negative input takes the straight branch, so pow never gets a negative base.
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

Lab fromSRGB(double red, double green, double blue)
{
    const double r = linearFromSRGB(red);
    const double g = linearFromSRGB(green);
    const double b = linearFromSRGB(blue);
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    // For white l, m and s are 1, so L is about 1 and a and b about 0.
    return { 0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
        1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
        0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s };
}

} // namespace OKLab
