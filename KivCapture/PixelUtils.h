#pragma once

#include "KivKit/Settings/SettingsEnums.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <optional>

// Pure functions over images shared by the capture code: snapping edges, colours, content bounds,
// trimming, flips and quarter turns. No state; any thread.
namespace PixelUtils {

// A tightly packed copy: row 0 at the top, 4 bytes per pixel R, G, B, A, sRGB, colour premultiplied
// by alpha. Pixel (x, y) starts at y × bytesPerRow + 4x.
struct RGBAPixels {
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    QByteArray bytes;
};

// None for an image of zero width or height.
std::optional<RGBAPixels> rgbaPixels(const QImage& image);

// A strong vertical (column boundary, result an x) or horizontal (row boundary, result a y) edge
// within `reach` points of (x, y) (points, image-local, `pixelsPerPoint` pixels each): the nearest
// position where at least 80 % of a short band across it changes brightness by 18 or more.
std::optional<double> findContentEdge(
    const QImage& image, bool vertical, double x, double y, double reach, double pixelsPerPoint);

// The mean colour (sRGB, opaque), sampled on a grid of at most about 560,000 pixels.
std::optional<QColor> averageColor(const QImage& image);
// The colour of one pixel (top-left origin), opaque; none outside the image.
std::optional<QColor> colorAtPixel(const QImage& image, int x, int y);

// The colour as text in the user's colour copy format ("color.copyFormat").
QString overlayColorCopyText(const QColor& color);
QString overlayColorCopyText(const QColor& color, ColorCopyFormat format);

// The smallest rectangle (pixels) holding every pixel that differs by more than `tolerance` per
// channel from the background, the colour most corners share; none when nothing differs.
std::optional<QRect> contentBounds(const QImage& image, int tolerance);
// The image cropped to its pixels whose alpha is not zero; none when there are none.
std::optional<QImage> trimTransparent(const QImage& image);
// The first row becomes the last.
std::optional<QImage> flipVertically(const QImage& image);
// Clockwise the top row becomes the right-hand column; otherwise the left-hand column.
std::optional<QImage> rotateQuarterTurn(const QImage& image, bool clockwise);

} // namespace PixelUtils
