/*
 * Reads single pixels of an image for tests and compares them with an expected colour, channel by
 * channel; at() does the reading for the three checks, so they share one rule for turning
 * coordinates into a pixel.
 */
#include "PixelProbe.h"

#include <cmath>
#include <cstdlib>

namespace PixelProbe {

QColor at(const QImage& image, double x, double y)
{
    // Floor keeps -0.5 at pixel -1; a bare cast would turn it into 0 and read the edge pixel
    // instead.
    return image.pixelColor(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))).toRgb();
}

bool is(const QImage& image, double x, double y, const QColor& expected, int tolerance)
{
    const QColor c = at(image, x, y);
    return std::abs(c.red() - expected.red()) <= tolerance
        && std::abs(c.green() - expected.green()) <= tolerance
        && std::abs(c.blue() - expected.blue()) <= tolerance
        && std::abs(c.alpha() - expected.alpha()) <= tolerance;
}

bool sameRgb(const QImage& image, double x, double y, const QColor& expected, int tolerance)
{
    const QColor c = at(image, x, y);
    // A fully clear pixel has no colour of its own and reads as black, so without the alpha test
    // it would match a dark expected colour.
    return c.alpha() > 0 && std::abs(c.red() - expected.red()) <= tolerance
        && std::abs(c.green() - expected.green()) <= tolerance
        && std::abs(c.blue() - expected.blue()) <= tolerance;
}

bool isClear(const QImage& image, double x, double y)
{
    return at(image, x, y).alpha() == 0;
}

QString describe(const QColor& color)
{
    return color.name(QColor::HexArgb);
}

} // namespace PixelProbe
