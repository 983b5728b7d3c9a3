#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <optional>

// Raw deflate of one band of a PNG's filtered rows, so that bands compressed on separate threads
// join into one zlib stream: every band but the last ends on a byte boundary (a sync flush), the
// last one closes the stream. Two engines: Intel ISA-L, fast on busy pixels, and zlib, which
// squeezes flat screens far smaller. Both read the bytes before the band as their dictionary, so
// runs that cross a band edge still match.
namespace PngDeflate {

enum class Engine {
    isal,
    zlib,
    // zlib matching runs of one byte only: for bands whose rows repeat the ones above (nothing but
    // zeros once filtered) it is three times faster than the full search and no larger.
    zlibRuns,
};

// Whether this build carries ISA-L (without it every band goes through zlib).
bool hasIsal();

// The most bytes that compress() writes for `size` bytes of input, whatever the engine.
size_t bound(size_t size);

// Compresses `size` bytes at `data`, with the `dictionarySize` bytes at `dictionary` (at most the
// last 32 KiB are used) as what came before, into the `capacity` bytes at `out` (bound(size) is
// always enough); the bytes written, none when the engine fails. The engines' working memory is
// kept per thread, so that a save after a heap trim finds it without fresh page faults.
[[nodiscard]] std::optional<size_t> compress(Engine engine, const uint8_t* data, size_t size,
    const uint8_t* dictionary, size_t dictionarySize, bool last, uint8_t* out, size_t capacity);
// The same, appended to `out`. False when the engine fails.
[[nodiscard]] bool compress(Engine engine, const uint8_t* data, size_t size, const uint8_t* dictionary,
    size_t dictionarySize, bool last, QByteArray& out);

// Makes the calling thread's working memory for both engines resident now, so that the next
// compress() on this thread starts on pages already faulted in.
void prepareThread();

// The Adler-32 checksum of `size` bytes, and that of two pieces joined (the second of `secondSize`
// bytes), as the zlib trailer needs.
uint32_t adler32(const uint8_t* data, size_t size);
uint32_t adler32Combine(uint32_t first, uint32_t second, size_t secondSize);
uint32_t crc32(uint32_t crc, const uint8_t* data, size_t size);

} // namespace PngDeflate
