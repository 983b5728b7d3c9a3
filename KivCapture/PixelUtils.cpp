/*
 * Pixel-level helpers for captured images: finding edges and content, sampling and formatting
 * colours, trimming, flipping and turning. The analysing functions first pass the image, or just
 * the part they need, through rgbaPixels(), which gives one known layout: sRGB, premultiplied,
 * four bytes per pixel in the order red, green, blue, alpha. pixelAt() then reads from that
 * buffer. Functions that return an image work on the original instead and use standalone() for the
 * result. Failure or an empty answer is reported as nullopt.
 */
#include "PixelUtils.h"

#include "KivKit/Screen/ScreenGrabber.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/Theme.h"

#include <QColorSpace>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace PixelUtils {

namespace {

// Does no bounds check: x and y must lie inside the buffer. The row offset is computed in
// qsizetype, so large images do not overflow an int.
const uchar* pixelAt(const RGBAPixels& pixels, int x, int y)
{
    return reinterpret_cast<const uchar*>(pixels.bytes.constData())
        + static_cast<qsizetype>(y) * pixels.bytesPerRow + 4 * x;
}

// The weights add up to 256, so the shift by 8 brings the sum back to 0–255: white gives 255, pure
// red 77 * 255 >> 8 = 76.
int luminance(const uchar* p)
{
    return (77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8;
}

// Each channel is compared by itself and alpha is ignored. At tolerance 10, a difference of 10 in
// all three channels still matches, while 11 in a single one does not.
bool matches(const uchar* a, const uchar* b, int tolerance)
{
    return std::abs(a[0] - b[0]) <= tolerance && std::abs(a[1] - b[1]) <= tolerance
        && std::abs(a[2] - b[2]) <= tolerance;
}

int componentByte(double value)
{
    return static_cast<int>(std::round(value * 255.0));
}

// A standalone image in the same kind of pixels the grabs give: premultiplied ARGB with alpha,
// else opaque RGB32.
std::optional<QImage> standalone(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    return ScreenGrabber::copyToBitmap(image);
}

// The smallest rectangle holding every pixel the predicate picks; none when it picks none.
template <typename Picks> std::optional<QRect> boundsOf(const RGBAPixels& pixels, Picks picks)
{
    // The minimums start past the far edge and the maximums at -1, so the first picked pixel sets
    // all four, and a maxX still below 0 means that nothing was picked.
    int minX = pixels.width, minY = pixels.height, maxX = -1, maxY = -1;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            if (!picks(pixelAt(pixels, x, y)))
                continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < 0)
        return std::nullopt;
    // Both ends are inclusive, hence the + 1: a single pixel at (5, 7) gives a 1 by 1 rectangle.
    return QRect(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

} // namespace

std::optional<RGBAPixels> rgbaPixels(const QImage& image)
{
    if (image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    QImage source = image;
    // Only a tagged image in another colour space is converted; an untagged one is taken as sRGB
    // already.
    if (source.colorSpace().isValid() && source.colorSpace() != QColorSpace(QColorSpace::SRgb))
        source = source.convertedToColorSpace(QColorSpace::SRgb);
    const QImage converted = source.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (converted.isNull())
        return std::nullopt;
    RGBAPixels pixels;
    pixels.width = converted.width();
    pixels.height = converted.height();
    pixels.bytesPerRow = 4 * pixels.width;
    pixels.bytes.resize(static_cast<qsizetype>(pixels.bytesPerRow) * pixels.height);
    for (int y = 0; y < pixels.height; ++y)
        std::memcpy(pixels.bytes.data() + static_cast<qsizetype>(y) * pixels.bytesPerRow,
            converted.constScanLine(y), static_cast<size_t>(pixels.bytesPerRow));
    return pixels;
}

// Looks for the straight edge nearest to (x, y), at most `reach` away, and returns its position in
// points along x if vertical, else along y. It reads only a narrow band around the point and
// compares each line of pixels with the one before it.
std::optional<double> findContentEdge(
    const QImage& image, bool vertical, double x, double y, double reach, double pixelsPerPoint)
{
    const double f = pixelsPerPoint;
    // Written as a negation so that NaN is rejected as well as zero and negative scales.
    if (image.isNull() || !(f > 0))
        return std::nullopt;
    // t is the search distance and l half the length of edge examined, both in pixels. At 2 pixels
    // per point and a reach of 10, t = 20 and l = 16; at low scales l stays at 6 or more.
    const int t = static_cast<int>(std::ceil(reach * f));
    const int l = std::max(6, static_cast<int>(std::round(8 * f)));
    const int px = static_cast<int>(std::round(x * f));
    const int py = static_cast<int>(std::round(y * f));
    // One extra line is taken on the near side, so that the first candidate has a predecessor.
    // With t = 20 and px = 200 the band covers columns 179 to 220, and candidates run from 180 to
    // 220.
    const QRect wanted = vertical ? QRect(px - t - 1, py - l, 2 * t + 2, 2 * l)
                                  : QRect(px - l, py - t - 1, 2 * l, 2 * t + 2);
    const QRect band = wanted.intersected(image.rect());
    if (band.isEmpty() || band.width() < 3 || band.height() < 3)
        return std::nullopt;
    const std::optional<RGBAPixels> pixels = rgbaPixels(image.copy(band));
    if (!pixels)
        return std::nullopt;

    const int n = vertical ? band.width() : band.height();
    const int s = vertical ? band.height() : band.width();
    if (n == 1)
        return std::nullopt;
    // The requested position within the band. It is taken from the clipped band, so it stays right
    // near the image's border.
    const int c = vertical ? px - band.left() : py - band.top();
    std::optional<int> best;
    for (int i = 1; i < n; ++i) {
        if (std::abs(i - c) > t)
            continue;
        int count = 0;
        for (int k = 0; k < s; ++k) {
            const uchar* here = vertical ? pixelAt(*pixels, i, k) : pixelAt(*pixels, k, i);
            const uchar* before = vertical ? pixelAt(*pixels, i - 1, k) : pixelAt(*pixels, k, i - 1);
            if (std::abs(luminance(here) - luminance(before)) >= 18)
                ++count;
        }
        // At least 80 percent of the line must show a step in brightness, in integer arithmetic:
        // for s = 32, 25 pixels are too few (250 < 256) and 26 are enough.
        if (10 * count < 8 * s)
            continue;
        // Strictly nearer, so of two edges equally far away the left or upper one wins.
        if (!best || std::abs(i - c) < std::abs(*best - c))
            best = i;
    }
    if (!best)
        return std::nullopt;
    // Back to image coordinates, then to points. The edge lies before line `best`: band start 179
    // and best 25 at scale 2 give 102.
    return ((vertical ? band.left() : band.top()) + *best) / f;
}

std::optional<QColor> averageColor(const QImage& image)
{
    const std::optional<RGBAPixels> pixels = rgbaPixels(image);
    if (!pixels)
        return std::nullopt;
    const double area = double(pixels->width) * double(pixels->height);
    // Thins out large images by reading every step-th pixel in both directions. For 4000 by 3000,
    // sqrt(48) is cut to 6, so 667 * 500 pixels are read; images up to 250000 pixels are read in
    // full.
    const int step = std::max(1, static_cast<int>(std::sqrt(area / 250000.0)));
    quint64 red = 0, green = 0, blue = 0, count = 0;
    for (int y = 0; y < pixels->height; y += step) {
        for (int x = 0; x < pixels->width; x += step) {
            const uchar* p = pixelAt(*pixels, x, y);
            // The values are premultiplied, so transparent pixels pull the average towards black;
            // the result itself is opaque.
            red += p[0];
            green += p[1];
            blue += p[2];
            ++count;
        }
    }
    if (count == 0)
        return std::nullopt;
    const double scale = double(count) * 255.0;
    return QColor::fromRgbF(float(red / scale), float(green / scale), float(blue / scale), 1.0f);
}

std::optional<QColor> colorAtPixel(const QImage& image, int x, int y)
{
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return std::nullopt;
    // Cuts out the one pixel first, so the colour conversion does not run over the whole image.
    const std::optional<RGBAPixels> pixels = rgbaPixels(image.copy(x, y, 1, 1));
    if (!pixels)
        return std::nullopt;
    const uchar* p = pixelAt(*pixels, 0, 0);
    return QColor::fromRgbF(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f);
}

QString overlayColorCopyText(const QColor& color)
{
    return overlayColorCopyText(color, AppSettings::shared().colorCopyFormat());
}

QString overlayColorCopyText(const QColor& color, ColorCopyFormat format)
{
    QColor rgb = color.toRgb();
    if (!rgb.isValid())
        rgb = color;
    const double red = rgb.redF(), green = rgb.greenF(), blue = rgb.blueF();
    switch (format) {
    case ColorCopyFormat::hexNoHash:
        return Theme::hexString(rgb).mid(1);
    case ColorCopyFormat::rgb:
        return QStringLiteral("rgb(%1, %2, %3)")
            .arg(componentByte(red))
            .arg(componentByte(green))
            .arg(componentByte(blue));
    // Derives HSL from Qt's HSV values. Hue 0.5, saturation 0.5 and brightness 0.8 give lightness
    // 0.8 * 0.75 = 0.6 and saturation 0.2 / 0.4, so the text is hsl(180, 50%, 60%).
    case ColorCopyFormat::hsl: {
        float hue = 0, saturation = 0, brightness = 0;
        rgb.getHsvF(&hue, &saturation, &brightness);
        // A grey has no hue; Qt reports it as −1 where the formula wants 0.
        const double h = hue < 0 ? 0.0 : double(hue);
        const double b = brightness, sat = saturation;
        const double lightness = b * (1 - sat / 2);
        // Black and white would divide by zero here, so their saturation is set to 0.
        const double s = (lightness == 0 || lightness == 1)
            ? 0.0
            : (b - lightness) / std::min(lightness, 1 - lightness) * 100;
        return QStringLiteral("hsl(%1, %2%, %3%)")
            .arg(static_cast<int>(std::round(h * 360)))
            .arg(static_cast<int>(std::round(s)))
            .arg(static_cast<int>(std::round(lightness * 100)));
    }
    case ColorCopyFormat::swift:
        return QStringLiteral("Color(red: %1, green: %2, blue: %3)")
            .arg(QString::number(red, 'f', 3), QString::number(green, 'f', 3), QString::number(blue, 'f', 3));
    case ColorCopyFormat::hex:
    case ColorCopyFormat::oklch:
    case ColorCopyFormat::cssVar:
        break;
    }
    return Theme::hexString(rgb);
}

// Bounds of everything that differs from the background, whose colour is taken from the corners.
// None for an image under 3 pixels in either direction or one that is all background.
std::optional<QRect> contentBounds(const QImage& image, int tolerance)
{
    const std::optional<RGBAPixels> pixels = rgbaPixels(image);
    if (!pixels || pixels->width < 3 || pixels->height < 3)
        return std::nullopt;
    const int w = pixels->width, h = pixels->height;
    const uchar* corners[4] = { pixelAt(*pixels, 0, 0), pixelAt(*pixels, w - 1, 0),
        pixelAt(*pixels, 0, h - 1), pixelAt(*pixels, w - 1, h - 1) };
    const auto cornersMatching = [&](const uchar* colour) {
        return static_cast<int>(std::count_if(std::begin(corners), std::end(corners),
            [&](const uchar* corner) { return matches(corner, colour, tolerance); }));
    };
    const uchar* background = corners[0];
    for (int i = 1; i < 4; ++i) {
        // The corner colour shared by the most corners wins; with three white corners and one
        // dark, white has 3 votes against 1. On a tie the earlier corner stays, starting with the
        // top left.
        if (cornersMatching(corners[i]) > cornersMatching(background))
            background = corners[i];
    }
    return boundsOf(*pixels, [&](const uchar* p) { return !matches(p, background, tolerance); });
}

std::optional<QImage> trimTransparent(const QImage& image)
{
    const std::optional<RGBAPixels> pixels = rgbaPixels(image);
    if (!pixels || pixels->height == 0)
        return std::nullopt;
    // Any alpha above 0 counts as visible, so faint shadow edges are kept. A fully transparent
    // image gives none.
    const std::optional<QRect> visible = boundsOf(*pixels, [](const uchar* p) { return p[3] != 0; });
    if (!visible)
        return std::nullopt;
    // Cropped from the original, not from the converted pixels, which serve only to find the
    // bounds.
    const QImage crop = image.copy(*visible);
    if (std::optional<QImage> copy = standalone(crop))
        return copy;
    return crop;
}

std::optional<QImage> flipVertically(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    // Mirrors top to bottom only; left and right stay as they are.
    return standalone(image.mirrored(false, true));
}

// Width and height change places: a 40 by 30 image becomes 30 by 40.
std::optional<QImage> rotateQuarterTurn(const QImage& image, bool clockwise)
{
    if (image.isNull())
        return std::nullopt;
    // On screen y grows downwards, so a positive angle turns clockwise; quarter turns move pixels
    // exactly, without resampling.
    return standalone(image.transformed(QTransform().rotate(clockwise ? 90 : -90)));
}

} // namespace PixelUtils
