#include "KivKit/Image/PngDeflate.h"

#include "Platform/PageBlock.h"

#include <zlib.h>
#ifdef VANTLE_HAVE_ISAL
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace PngDeflate {

namespace PngDeflateLocal {

constexpr size_t window = 32768;

// Level 6 is zlib's own default: on flat screens it is both small and quick, because long matches
// end the search early.
constexpr int zlibLevel = 6;

// zlib's working memory (about 260 KiB a stream) taken from a buffer each thread keeps: fresh heap
// pages after a trim cost a fault each, and on some machines a band's worth of faults takes longer
// than the band's compression. Anything beyond the buffer comes from the heap. The buffer is on
// pages of its own, which go back to the system when the worker ends.
struct ZlibArena {
    static constexpr size_t size = 320 * 1024;
    PageBlock block { size };
    size_t used = 0;
};

voidpf arenaAlloc(voidpf opaque, uInt items, uInt itemSize)
{
    auto* arena = static_cast<ZlibArena*>(opaque);
    const size_t wanted = (size_t(items) * itemSize + 63) & ~size_t(63);
    if (arena->block.data() && arena->used + wanted <= ZlibArena::size) {
        void* taken = arena->block.data() + arena->used;
        arena->used += wanted;
        return taken;
    }
    return std::malloc(size_t(items) * itemSize);
}

void arenaFree(voidpf opaque, voidpf address)
{
    auto* arena = static_cast<ZlibArena*>(opaque);
    const auto* at = static_cast<unsigned char*>(address);
    if (at < arena->block.data() || at >= arena->block.data() + arena->block.size())
        std::free(address);
}

ZlibArena& threadArena()
{
    thread_local ZlibArena arena;
    return arena;
}

std::optional<size_t> compressZlib(const uint8_t* data, size_t size, const uint8_t* dictionary,
    size_t dictionarySize, bool last, bool runsOnly, uint8_t* out, size_t capacity)
{
    ZlibArena& arena = threadArena();
    arena.used = 0;
    z_stream stream {};
    stream.zalloc = arenaAlloc;
    stream.zfree = arenaFree;
    stream.opaque = &arena;
    if (deflateInit2(&stream, zlibLevel, Z_DEFLATED, -15, 8, runsOnly ? Z_RLE : Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    const std::unique_ptr<z_stream, int (*)(z_streamp)> guard(&stream, deflateEnd);
    if (dictionarySize > 0) {
        // Runs only ever reach one byte back; a full window would cost more to index than a band
        // of runs takes to compress.
        const size_t used = std::min(dictionarySize, runsOnly ? size_t(1) : window);
        if (deflateSetDictionary(&stream, dictionary + dictionarySize - used, static_cast<uInt>(used))
            != Z_OK)
            return std::nullopt;
    }
    // bound() covers deflateBound plus the sync marker, so one call always finishes.
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(capacity);
    const int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    const bool done = last ? result == Z_STREAM_END : (result == Z_OK && stream.avail_in == 0);
    if (!done)
        return std::nullopt;
    return capacity - stream.avail_out;
}

#ifdef VANTLE_HAVE_ISAL
// Level 1: several times faster than zlib on photographs at a similar size. One call over the
// whole band (the stateless form reads the input in place instead of copying it into a window);
// a full flush ends it on a byte boundary so the next band can follow.
PageBlock& threadLevelBuffer()
{
    thread_local PageBlock levelBuffer(ISAL_DEF_LVL1_DEFAULT);
    return levelBuffer;
}

std::optional<size_t> compressIsal(const uint8_t* data, size_t size, const uint8_t* dictionary,
    size_t dictionarySize, bool last, uint8_t* out, size_t capacity)
{
    PageBlock& levelBuffer = threadLevelBuffer();
    if (!levelBuffer.data())
        return std::nullopt;
    // Zeroed first: the initialiser leaves some fields (the history size among them) as they are.
    isal_zstream stream {};
    isal_deflate_stateless_init(&stream);
    stream.level = 1;
    stream.level_buf = levelBuffer.data();
    stream.level_buf_size = static_cast<uint32_t>(levelBuffer.size());
    stream.gzip_flag = IGZIP_DEFLATE;
    if (dictionarySize > 0) {
        const size_t used = std::min(dictionarySize, window);
        if (isal_deflate_set_dict(&stream, const_cast<uint8_t*>(dictionary + dictionarySize - used),
                static_cast<uint32_t>(used))
            != COMP_OK)
            return std::nullopt;
    }
    stream.end_of_stream = last ? 1 : 0;
    stream.flush = last ? NO_FLUSH : FULL_FLUSH;
    stream.next_in = const_cast<uint8_t*>(data);
    stream.avail_in = static_cast<uint32_t>(size);
    stream.next_out = out;
    stream.avail_out = static_cast<uint32_t>(capacity);
    const int result = isal_deflate_stateless(&stream);
    if (result != COMP_OK || stream.avail_in != 0)
        return std::nullopt;
    return capacity - stream.avail_out;
}
#endif

} // namespace PngDeflateLocal

bool hasIsal()
{
#ifdef VANTLE_HAVE_ISAL
    return true;
#else
    return false;
#endif
}

void prepareThread()
{
    PngDeflateLocal::threadArena().block.faultIn();
#ifdef VANTLE_HAVE_ISAL
    PngDeflateLocal::threadLevelBuffer().faultIn();
#endif
    // A few bytes through each engine, with a dictionary as every band but the first has: ISA-L
    // keeps its stream state (some hundred kilobytes) on the stack, whose pages a new thread has
    // not touched yet, and each engine's first call binds its functions.
    const uint8_t sample[64] = {};
    uint8_t out[256];
    (void)compress(Engine::zlib, sample, sizeof sample, sample, sizeof sample, false, out, sizeof out);
    (void)compress(Engine::zlibRuns, sample, sizeof sample, sample, sizeof sample, false, out, sizeof out);
#ifdef VANTLE_HAVE_ISAL
    (void)compress(Engine::isal, sample, sizeof sample, sample, sizeof sample, false, out, sizeof out);
#endif
    (void)adler32(sample, sizeof sample);
    (void)crc32(0, sample, sizeof sample);
}

size_t bound(size_t size)
{
    // Stored blocks bound ISA-L's output: the input plus a few bytes of header per 64 KiB. That
    // is more than deflateBound gives zlib, sync marker included.
    return size + size / 64 + 1024;
}

std::optional<size_t> compress(Engine engine, const uint8_t* data, size_t size, const uint8_t* dictionary,
    size_t dictionarySize, bool last, uint8_t* out, size_t capacity)
{
#ifdef VANTLE_HAVE_ISAL
    if (engine == Engine::isal)
        return PngDeflateLocal::compressIsal(data, size, dictionary, dictionarySize, last, out, capacity);
#else
    Q_UNUSED(engine)
#endif
    return PngDeflateLocal::compressZlib(
        data, size, dictionary, dictionarySize, last, engine == Engine::zlibRuns, out, capacity);
}

bool compress(Engine engine, const uint8_t* data, size_t size, const uint8_t* dictionary,
    size_t dictionarySize, bool last, QByteArray& out)
{
    const qsizetype start = out.size();
    const size_t capacity = bound(size);
    out.resize(start + static_cast<qsizetype>(capacity));
    const std::optional<size_t> written = compress(engine, data, size, dictionary, dictionarySize, last,
        reinterpret_cast<uint8_t*>(out.data() + start), capacity);
    out.resize(start + static_cast<qsizetype>(written.value_or(0)));
    return written.has_value();
}

// ISA-L's checksums use the processor's vector and carry-less multiply instructions: several
// times faster than zlib's over a screen's worth of bytes.
uint32_t adler32(const uint8_t* data, size_t size)
{
#ifdef VANTLE_HAVE_ISAL
    return isal_adler32(1, data, size);
#else
    return static_cast<uint32_t>(::adler32_z(::adler32(0, nullptr, 0), data, size));
#endif
}

uint32_t adler32Combine(uint32_t first, uint32_t second, size_t secondSize)
{
    return static_cast<uint32_t>(::adler32_combine(first, second, static_cast<z_off_t>(secondSize)));
}

uint32_t crc32(uint32_t crc, const uint8_t* data, size_t size)
{
#ifdef VANTLE_HAVE_ISAL
    return crc32_gzip_refl(crc, data, size);
#else
    return static_cast<uint32_t>(::crc32_z(crc, data, size));
#endif
}

} // namespace PngDeflate
