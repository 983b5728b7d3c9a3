#pragma once

#include "KivFloat/RGBColor.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>

#include <memory>
#include <optional>

namespace KivEditor {
class PixelBuffer;
}

// The inspector's one-to-one sRGB copy of a frozen screen: width × height pixels of 4 bytes (red,
// green, blue, then a byte that means nothing here), rows top to bottom with no padding. Made once
// per screen; every later read is an index computation. Immutable, so any thread may read it.
// The copy itself is the editor's pixel copy, which stores the same bytes for opaque pixels.
class PixelBuffer {
public:
    // None for an image without pixels or one that cannot be converted.
    static std::optional<PixelBuffer> fromImage(const QImage& image);
    // A copy of `data` (width × height × 4 bytes in the order above); none unless both sides are
    // positive and the length matches exactly.
    static std::optional<PixelBuffer> fromBytes(int width, int height, const QByteArray& data);

    int width() const { return w; }
    int height() const { return h; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }

    // The pixel's bytes; (x, y) must lie inside.
    const uchar* at(int x, int y) const { return bytes + (qsizetype(y) * w + x) * 4; }
    // Coordinates are clamped into the buffer first, so an outside point reads the nearest edge.
    RGBColor color(int x, int y) const;
    // The largest of the three channel differences (0…255); both pixels must lie inside.
    int channelDelta(int x1, int y1, int x2, int y2) const { return delta(at(x1, y1), at(x2, y2)); }
    static int delta(const uchar* a, const uchar* b);
    // The pixels within `radius` of (x, y) that lie inside, row by row from the top-left.
    QList<RGBColor> samples(int x, int y, int radius) const;
    // The mean colour of the rectangle (rounded outwards to whole pixels and clipped to the
    // buffer) over a grid of about 400,000 pixels at most; none for less than a whole pixel.
    std::optional<RGBColor> average(const QRectF& rect) const;

private:
    PixelBuffer(std::shared_ptr<const KivEditor::PixelBuffer> storage);

    std::shared_ptr<const KivEditor::PixelBuffer> storage;
    const uchar* bytes = nullptr;
    int w = 0;
    int h = 0;
};
