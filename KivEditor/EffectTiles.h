#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>

// The pixel work behind the pixelate and erase effects. Each reads only `source` (any format and
// thread) and returns a new premultiplied 32-bit image in the source's colour space, or a null
// image when the area holds no pixel of the source.

// The mosaic of `rect`: one pixel per block of at least `blockSize` (and at least 2) pixels, each
// the mean of the source pixels of its block. Drawn back with `expandBlocks` over the same area.
QImage pixelateTile(const QImage& source, const QRectF& rect, double blockSize);

// The tile stretched to `size` without interpolation: every output pixel takes the tile pixel
// whose block its centre lies in, the same split that `pixelateTile` averaged over.
QImage expandBlocks(const QImage& tile, const QSize& size);

// An image of `rect` painted only from the pixels just outside it: each pixel blends the
// interpolation between its row's left and right neighbours with the one between its column's top
// and bottom neighbours, weighted towards the nearer border, plus a small fixed dither against
// banding. `divisor` 4 computes one pixel per 4 × 4 (the quick preview while dragging).
QImage eraseFillTile(const QImage& source, int divisor, const QRectF& rect);

// The smallest rectangle with integer edges holding `rect` (normalised).
QRect integralRect(const QRectF& rect);
// The integral rectangle of `rect` cut to the source's bounds: where an effect draws.
QRect effectArea(const QImage& source, const QRectF& rect);
