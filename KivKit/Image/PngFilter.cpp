#include "KivKit/Image/PngFilter.h"

#include "Platform/WideVectors.h"

#include <algorithm>
#include <cstring>

// This file is compiled with the vectoriser at full strength (see CMakeLists.txt): every loop below
// is branch-free so that it runs 16 or 32 bytes at a time; the functions that hold the loops come
// in an AVX2 form as well, which halves the filtering's time where the processor has it.
namespace PngFilter {

namespace PngFilterLocal {

// A filtered byte's weight: its distance from zero read as a signed number.
inline uint32_t cost(uint8_t value)
{
    const uint8_t negated = static_cast<uint8_t>(-value);
    return value < negated ? value : negated;
}

// In 16-bit arithmetic (every term fits), so that eight or sixteen bytes go through at once.
inline uint8_t paeth(uint8_t left, uint8_t up, uint8_t upLeft)
{
    const int16_t a = left, b = up, c = upLeft;
    const int16_t pa = static_cast<int16_t>(b > c ? b - c : c - b); // |p - a| with p = a + b - c
    const int16_t pb = static_cast<int16_t>(a > c ? a - c : c - a); // |p - b|
    const int16_t pcSigned = static_cast<int16_t>(a + b - 2 * c);
    const int16_t pc = static_cast<int16_t>(pcSigned < 0 ? -pcSigned : pcSigned); // |p - c|
    const int16_t chosenBC = pb <= pc ? b : c;
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : chosenBC);
}

// Runs `sink(i, byte)` over bytes `from` to `to` of the row filtered with `type`, for bytes that
// have a whole pixel to their left (from >= bpp).
template <typename Sink>
inline void filteredInside(
    Type type, const uint8_t* row, const uint8_t* above, size_t from, size_t to, size_t bpp, Sink&& sink)
{
    switch (type) {
    case Type::none:
        for (size_t i = from; i < to; ++i)
            sink(i, row[i]);
        return;
    case Type::sub:
        for (size_t i = from; i < to; ++i)
            sink(i, static_cast<uint8_t>(row[i] - row[i - bpp]));
        return;
    case Type::up:
        for (size_t i = from; i < to; ++i)
            sink(i, static_cast<uint8_t>(row[i] - above[i]));
        return;
    case Type::average:
        for (size_t i = from; i < to; ++i)
            sink(i, static_cast<uint8_t>(row[i] - ((row[i - bpp] + above[i]) >> 1)));
        return;
    case Type::paeth:
        for (size_t i = from; i < to; ++i)
            sink(i, static_cast<uint8_t>(row[i] - paeth(row[i - bpp], above[i], above[i - bpp])));
        return;
    }
}

// Runs `sink(i, byte)` over the whole row filtered with `type`. Used twice: to weigh each filter
// without writing it, and to write the winner; once inlined, the loops vectorise.
template <typename Sink>
inline void filtered(Type type, const uint8_t* row, const uint8_t* above, size_t n, size_t bpp, Sink&& sink)
{
    // The first pixel has nothing to its left (zeros): Sub is None, Average halves the byte above,
    // Paeth predicts from above.
    for (size_t i = 0; i < bpp; ++i) {
        switch (type) {
        case Type::none:
        case Type::sub:
            sink(i, row[i]);
            break;
        case Type::up:
        case Type::paeth:
            sink(i, static_cast<uint8_t>(row[i] - above[i]));
            break;
        case Type::average:
            sink(i, static_cast<uint8_t>(row[i] - (above[i] >> 1)));
            break;
        }
    }
    filteredInside(type, row, above, bpp, n, bpp, sink);
}

VANTLE_WIDE_VECTORS uint32_t weigh(
    Type type, const uint8_t* row, const uint8_t* above, size_t from, size_t to, size_t bpp)
{
    uint32_t sum = 0;
    filteredInside(type, row, above, from, to, bpp, [&sum](size_t, uint8_t value) { sum += cost(value); });
    return sum;
}

VANTLE_WIDE_VECTORS uint32_t weigh(Type type, const uint8_t* row, const uint8_t* above, size_t n, size_t bpp)
{
    uint32_t sum = 0;
    filtered(type, row, above, n, bpp, [&sum](size_t, uint8_t value) { sum += cost(value); });
    return sum;
}

// The weight of a long row estimated from an eighth of it: spans of 256 bytes, one in every 2048,
// each weighed with its true left neighbours. The best filter follows from how the row's content
// is made (flat, text, gradient, photo), which repeats along the row, so the estimate picks the
// same filter nearly always at an eighth of the work (bench/ImageCodecBench: files within 1 % of
// those of a quarter sample on its screens).
VANTLE_WIDE_VECTORS uint32_t estimate(
    Type type, const uint8_t* row, const uint8_t* above, size_t n, size_t bpp)
{
    constexpr size_t span = 256;
    constexpr size_t stride = 2048;
    if (n < 2 * stride)
        return weigh(type, row, above, n, bpp);
    uint32_t sum = weigh(type, row, above, span, bpp);
    for (size_t from = stride; from < n; from += stride)
        sum += weigh(type, row, above, from, std::min(from + span, n), bpp);
    return sum;
}

} // namespace PngFilterLocal

VANTLE_WIDE_VECTORS Filtered filterRow(const uint8_t* row, const uint8_t* previous, size_t length,
    int bytesPerPixel, uint8_t* out, uint8_t* scratch)
{
    using namespace PngFilterLocal;
    const size_t bpp = std::min(static_cast<size_t>(bytesPerPixel), length);
    // The first row has nothing above it (a row of zeros): Up is None and Paeth is Sub.
    if (!previous) {
        std::memset(scratch, 0, length);
        previous = scratch;
    }
    // Up first: on screens most rows repeat the one above, and a row of zeros cannot be beaten. A
    // repeated row is found by a plain comparison, several times quicker than weighing it.
    Type chosen = Type::up;
    const bool repeated = std::memcmp(row, previous, length) == 0;
    uint32_t lowest = repeated ? 0 : estimate(Type::up, row, previous, length, bpp);
    // None is left out: on screens and photos alike one of the four others always weighs less
    // (the same files without it on every screen of bench/ImageCodecBench).
    for (const Type type : { Type::sub, Type::paeth, Type::average }) {
        if (lowest == 0)
            break;
        const uint32_t candidate = estimate(type, row, previous, length, bpp);
        if (candidate < lowest) {
            lowest = candidate;
            chosen = type;
        }
    }
    out[0] = static_cast<uint8_t>(chosen);
    uint8_t* bytes = out + 1;
    filtered(chosen, row, previous, length, bpp, [bytes](size_t i, uint8_t value) { bytes[i] = value; });
    return { chosen, repeated };
}

VANTLE_WIDE_VECTORS void pixelBytes(const uint32_t* pixels, size_t width, bool alpha, uint8_t* out)
{
    if (alpha) {
        for (size_t x = 0; x < width; ++x) {
            const uint32_t p = pixels[x];
            out[4 * x] = static_cast<uint8_t>(p >> 16);
            out[4 * x + 1] = static_cast<uint8_t>(p >> 8);
            out[4 * x + 2] = static_cast<uint8_t>(p);
            out[4 * x + 3] = static_cast<uint8_t>(p >> 24);
        }
        return;
    }
    for (size_t x = 0; x < width; ++x) {
        const uint32_t p = pixels[x];
        out[3 * x] = static_cast<uint8_t>(p >> 16);
        out[3 * x + 1] = static_cast<uint8_t>(p >> 8);
        out[3 * x + 2] = static_cast<uint8_t>(p);
    }
}

VANTLE_WIDE_VECTORS bool opaque(const uint32_t* pixels, size_t width)
{
    uint32_t all = 0xFF000000u;
    for (size_t x = 0; x < width; ++x)
        all &= pixels[x];
    return (all & 0xFF000000u) == 0xFF000000u;
}

} // namespace PngFilter
