#pragma once

#include <QImage>

#include <cstddef>

// Pixel memory for screen-sized images that are made again and again (every grab of a screen).
// Fresh pages cost a fault each on first write, which on some machines (virtual ones above all)
// takes longer than the grab itself; so the memory asks for huge pages, and the pages of an image
// that is gone are kept for the next one until release(). Thread-safe.
namespace ImageMemory {

// An image of the size and format whose pixels are such memory; a null image when none can be had.
// The contents are undefined: the caller writes every pixel.
QImage image(int width, int height, QImage::Format format);

// Gives the kept pages back to the system (with the heap's own trim, after a run of captures).
void release();

// Bytes kept for later images now (for tests).
std::size_t keptBytes();

} // namespace ImageMemory
