#pragma once

#include "KivEditor/RGBA.h"

#include <QImage>
#include <QRect>
#include <QRectF>

#include <memory>
#include <optional>

namespace KivEditor {

// A plain RGBA copy of a base image that answers pixel questions (colour under the pointer, ink
// and background colours, same-colour areas) without drawing the image per question. Immutable
// once made, so it may be read from any thread.
class PixelBuffer {
public:
    // One pixel's colour, 0–255 per channel, alpha straight (not premultiplied).
    struct Px {
        int r = 0;
        int g = 0;
        int b = 0;
        int a = 0;
        bool operator==(const Px&) const = default;
        // Components 0…1, each × 255 truncated; opaque.
        static Px fromUnit(double red, double green, double blue);
    };

    // None for an image without pixels or one that cannot be converted.
    static std::shared_ptr<const PixelBuffer> create(const QImage& image);

    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    // width × height × 4 bytes, red, green, blue, alpha premultiplied, top row first, rows of
    // exactly width × 4 bytes.
    const uchar* data() const { return m_image.constBits(); }

    // The pixel at (x, y), coordinates clamped into the image. A partly transparent pixel reads
    // with its colour divided out of the premultiplied bytes, so it names the colour it shows.
    Px pixel(int x, int y) const;

    // The box of whole pixels around the area reached from (x, y) through 4-neighbours whose
    // red + green + blue distance from the seed's colour is at most `tolerance`; at most
    // `maxPixels` pixels are taken (depth first). None when (x, y) lies outside the image.
    std::optional<QRect> floodFillBounds(int x, int y, int tolerance, int maxPixels) const;

    // The colour that dominates the 2-pixel ring just outside `rect` (opaque); white when the
    // ring lies wholly outside the image.
    RGBA borderColor(const QRectF& rect) const;

    // Of the 5 × 5 pixels around (x, y), the one that differs most from their background colour:
    // the colour of text or lines, as opposed to what they are drawn on.
    Px inkColor(int x, int y) const;

private:
    explicit PixelBuffer(QImage image);
    Px stored(int x, int y) const;
    // The whole area's box, or none when it holds more than `maxPixels` pixels.
    std::optional<QRect> spanFillBounds(int x, int y, int tolerance, int maxPixels) const;
    std::optional<QRect> depthFirstFillBounds(int x, int y, int tolerance, int maxPixels) const;

    QImage m_image; // Format_RGBA8888_Premultiplied, sRGB
};

} // namespace KivEditor
