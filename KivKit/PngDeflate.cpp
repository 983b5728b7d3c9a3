#include "PngDeflate.h"

#include <zlib.h>
#ifdef VANTLE_HAVE_ISAL
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#endif

#include <algorithm>
#include <memory>
#include <vector>

namespace PngDeflate {

namespace PngDeflateLocal {

constexpr size_t window = 32768;

// Level 6 is zlib's own default: on flat screens it is both small and quick, because long matches
// end the search early.
constexpr int zlibLevel = 6;

bool compressZlib(const uint8_t* data, size_t size, const uint8_t* dictionary, size_t dictionarySize,
    bool last, bool runsOnly, QByteArray& out)
{
    z_stream stream {};
    if (deflateInit2(&stream, zlibLevel, Z_DEFLATED, -15, 8, runsOnly ? Z_RLE : Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    const std::unique_ptr<z_stream, int (*)(z_streamp)> guard(&stream, deflateEnd);
    if (dictionarySize > 0) {
        // Runs only ever reach one byte back; a full window would cost more to index than a band
        // of runs takes to compress.
        const size_t used = std::min(dictionarySize, runsOnly ? size_t(1) : window);
        if (deflateSetDictionary(&stream, dictionary + dictionarySize - used, static_cast<uInt>(used))
            != Z_OK)
            return false;
    }
    const qsizetype start = out.size();
    // deflateBound plus room for the sync marker bounds the output, so one call always finishes.
    const size_t bound = deflateBound(&stream, static_cast<uLong>(size)) + 16;
    out.resize(start + static_cast<qsizetype>(bound));
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + start);
    stream.avail_out = static_cast<uInt>(bound);
    const int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    const bool done = last ? result == Z_STREAM_END : (result == Z_OK && stream.avail_in == 0);
    out.resize(start + static_cast<qsizetype>(bound - stream.avail_out));
    return done;
}

#ifdef VANTLE_HAVE_ISAL
// Level 1: several times faster than zlib on photographs at a similar size. One call over the
// whole band (the stateless form reads the input in place instead of copying it into a window);
// a full flush ends it on a byte boundary so the next band can follow.
bool compressIsal(const uint8_t* data, size_t size, const uint8_t* dictionary, size_t dictionarySize,
    bool last, QByteArray& out)
{
    thread_local std::vector<uint8_t> levelBuffer(ISAL_DEF_LVL1_DEFAULT);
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
            return false;
    }
    stream.end_of_stream = last ? 1 : 0;
    stream.flush = last ? NO_FLUSH : FULL_FLUSH;
    stream.next_in = const_cast<uint8_t*>(data);
    stream.avail_in = static_cast<uint32_t>(size);
    // Stored blocks bound the output: the input plus a few bytes of header per 64 KiB.
    const size_t capacity = size + size / 64 + 1024;
    const qsizetype start = out.size();
    out.resize(start + static_cast<qsizetype>(capacity));
    stream.next_out = reinterpret_cast<uint8_t*>(out.data() + start);
    stream.avail_out = static_cast<uint32_t>(capacity);
    const int result = isal_deflate_stateless(&stream);
    out.resize(start + static_cast<qsizetype>(capacity - stream.avail_out));
    return result == COMP_OK && stream.avail_in == 0;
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

bool compress(Engine engine, const uint8_t* data, size_t size, const uint8_t* dictionary,
    size_t dictionarySize, bool last, QByteArray& out)
{
#ifdef VANTLE_HAVE_ISAL
    if (engine == Engine::isal)
        return PngDeflateLocal::compressIsal(data, size, dictionary, dictionarySize, last, out);
#else
    Q_UNUSED(engine)
#endif
    return PngDeflateLocal::compressZlib(
        data, size, dictionary, dictionarySize, last, engine == Engine::zlibRuns, out);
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
