#pragma once

#include <QColor>
#include <QImage>
#include <QString>

namespace PixelProbe {

// The colour at a pixel, unpremultiplied.
QColor at(const QImage& image, double x, double y);
// Whether the pixel is this opaque colour, within `tolerance` per channel.
bool is(const QImage& image, double x, double y, const QColor& expected, int tolerance = 3);
// The same colour whatever the coverage (edges drawn half over a pixel).
bool sameRgb(const QImage& image, double x, double y, const QColor& expected, int tolerance = 6);
bool isClear(const QImage& image, double x, double y);
QString describe(const QColor& color);

} // namespace PixelProbe
