#pragma once

#include <cstddef>
#include <cstdint>

// The row filters of PNG. Each row is weighed with the filters and written with the one whose
// bytes, read as signed numbers, add up to the least: the heuristic of libpng, which favours rows
// that deflate well (a flat screen filtered "Up" is all zeros). Long rows are weighed on a sample
// of spans along them; a row equal to the one above is taken as Up without weighing; None, which
// never wins on a screen or a photo, is not weighed.
namespace PngFilter {

enum class Type : uint8_t { none = 0, sub = 1, up = 2, average = 3, paeth = 4 };

struct Filtered {
    Type type = Type::none;
    // The row repeats the one above: its filtered bytes are all zero.
    bool repeated = false;
};

// Writes the filter type byte and the `length` filtered bytes of `row` to `out` (length + 1 bytes).
// `previous` is the unfiltered row above, or null for the first row of the image; `bytesPerPixel`
// is 3 or 4. `scratch` holds at least `length` bytes of working room.
Filtered filterRow(const uint8_t* row, const uint8_t* previous, size_t length, int bytesPerPixel,
    uint8_t* out, uint8_t* scratch);

// One row of 32-bit pixels (0xAARRGGBB, straight alpha) as PNG bytes: R G B, or R G B A.
void pixelBytes(const uint32_t* pixels, size_t width, bool alpha, uint8_t* out);

// Whether every pixel of the row is fully opaque.
bool opaque(const uint32_t* pixels, size_t width);

} // namespace PngFilter
