#pragma once

#include <QImage>
#include <QSize>

// Full-size bitmaps (a rendered shot, the canvas's flattened scene) in ImageMemory: a fresh 4K
// bitmap takes thousands of page faults, which cost more than drawing it. When the last copy of
// such an image goes, its memory waits (within ImageMemory's limits) for the next bitmap of about
// the same size, until releaseSpare(). Small images come from the heap as usual.
namespace LargeImage {

// Bitmaps at least this large take the kept image memory.
constexpr qsizetype minimumBytes = qsizetype(4) << 20;

// An image of `size` and `format` whose pixels are undefined; null when no memory can be had.
QImage allocate(const QSize& size, QImage::Format format);

// Unmaps the memory of freed bitmaps that waits for reuse (any thread), as ImageMemory::release().
void releaseSpare();

// A deep copy of `image` in Format_ARGB32_Premultiplied with its colour space, device pixel
// ratio and offset; RGB32 and premultiplied ARGB32 sources are copied row by row, others
// converted by Qt. Null when no memory can be had.
QImage premultipliedCopy(const QImage& image);

} // namespace LargeImage
