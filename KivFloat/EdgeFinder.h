#pragma once

#include "KivFloat/PixelBuffer.h"

#include <QRect>
#include <QRectF>

#include <optional>

// Scans over a pixel buffer for the inspector's measurements. Two pixels are alike when no channel
// differs by more than the tolerance. Coordinates are buffer pixels, origin top-left, y down.
// No state; any thread.
namespace EdgeFinder {

inline constexpr int tolerance = 8;

// Whole steps from (x, y) in direction (dx, dy) before a step edge (a neighbour that differs by
// more than the tolerance), a drift of more than four tolerances from the starting pixel, or the
// border. 0 outside the buffer or without a direction.
int distance(const PixelBuffer& buffer, int x, int y, int dx, int dy, int tolerance);

struct Span {
    int lo = 0;
    int hi = 0;
    bool operator==(const Span&) const = default;
};
// The first and last pixel (inclusive) of the run through (x, y): rows when vertical, columns
// otherwise. (y, y) or (x, x) for a point outside.
Span span(const PixelBuffer& buffer, int x, int y, bool vertical, int tolerance);

// The bounding box of the 4-connected region of pixels alike to the seed (each compared with the
// seed itself); none outside the buffer or when the region grows past `maxPixels`.
std::optional<QRect> sameColorRect(const PixelBuffer& buffer, int x, int y, int tolerance, qint64 maxPixels);

// The same-colour box grown outwards through a thin border (an outline, a soft shadow) of at most
// `maxBorder` pixels on each side; none when the box is none.
std::optional<QRect> outerRect(const PixelBuffer& buffer, int x, int y, int tolerance, int maxBorder);

// The selection shrunk until every side touches content (pixels unlike its top-left pixel); the
// rectangle as given when it holds no content or less than 2 × 2 pixels.
QRectF autoFit(const PixelBuffer& buffer, int tolerance, const QRectF& rect);

} // namespace EdgeFinder
