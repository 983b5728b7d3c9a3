#include "KivKit/Image/PngDeflate.h"

#include "Platform/MemoryRelief.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// Inflates a raw deflate stream; empty when it is not one.
QByteArray inflateRaw(const QByteArray& compressed, qsizetype expectedSize)
{
    z_stream stream {};
    if (inflateInit2(&stream, -15) != Z_OK)
        return {};
    QByteArray out(expectedSize + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    out.resize(qsizetype(out.size() - stream.avail_out));
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

// Every engine the writer may pick, with ISA-L falling back to zlib where it is missing.
struct EngineRow {
    const char* name;
    PngDeflate::Engine engine;
};
const EngineRow engineRows[] = {
    { "zlib", PngDeflate::Engine::zlib },
    { "zlib runs only", PngDeflate::Engine::zlibRuns },
    { "ISA-L (zlib without it)", PngDeflate::Engine::isal },
};

} // namespace

// Two pieces compressed apart, the second with the first as its dictionary, join into one stream.
// The second starts with a run of the byte the first begins with, and the first ends with another
// byte: an engine that took its dictionary from the wrong end would copy the wrong byte into it.
TEST(PngDeflateTest, PiecesJoinIntoOneStreamWithEveryEngine)
{
    std::vector<uint8_t> first(70000);
    for (size_t i = 0; i < first.size(); ++i)
        first[i] = static_cast<uint8_t>((i * 7919) >> 3);
    first.front() = 0x55;
    first.back() = 0x66;
    std::vector<uint8_t> second(50000, 0x55);
    for (size_t i = 40000; i < second.size(); ++i)
        second[i] = static_cast<uint8_t>(i);
    QByteArray expected(reinterpret_cast<const char*>(first.data()), qsizetype(first.size()));
    expected.append(reinterpret_cast<const char*>(second.data()), qsizetype(second.size()));

    for (const EngineRow& row : engineRows) {
        SCOPED_TRACE(row.name);
        QByteArray stream;
        ASSERT_TRUE(PngDeflate::compress(row.engine, first.data(), first.size(), nullptr, 0, false, stream));
        ASSERT_TRUE(PngDeflate::compress(
            row.engine, second.data(), second.size(), first.data(), first.size(), true, stream));
        EXPECT_EQ(inflateRaw(stream, expected.size()), expected);
    }
}

// bound() is room enough for any input, the least compressible included, and an engine given less
// room fails cleanly without writing past it.
TEST(PngDeflateTest, BoundIsEnoughAndLessRoomFailsWithinIt)
{
    std::vector<uint8_t> noise(300000);
    uint32_t state = 12345;
    for (uint8_t& byte : noise) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    const QByteArray expected(reinterpret_cast<const char*>(noise.data()), qsizetype(noise.size()));
    constexpr size_t guard = 64;
    for (const EngineRow& row : engineRows) {
        SCOPED_TRACE(row.name);
        for (const bool last : { false, true }) {
            SCOPED_TRACE(last ? "closing the stream" : "a band before others");
            const size_t bound = PngDeflate::bound(noise.size());
            std::vector<uint8_t> out(bound + guard, 0xA5);
            const std::optional<size_t> written = PngDeflate::compress(
                row.engine, noise.data(), noise.size(), nullptr, 0, last, out.data(), bound);
            ASSERT_TRUE(written);
            ASSERT_LE(*written, bound);
            EXPECT_EQ(std::count(out.end() - guard, out.end(), 0xA5), qsizetype(guard));
            if (last) {
                const QByteArray stream(reinterpret_cast<const char*>(out.data()), qsizetype(*written));
                EXPECT_EQ(inflateRaw(stream, expected.size()), expected);
            }

            const size_t tooSmall = noise.size() / 2;
            std::vector<uint8_t> small(tooSmall + guard, 0xA5);
            EXPECT_FALSE(PngDeflate::compress(
                row.engine, noise.data(), noise.size(), nullptr, 0, last, small.data(), tooSmall));
            EXPECT_EQ(std::count(small.end() - guard, small.end(), 0xA5), qsizetype(guard));
        }
    }
}

// A writer's worker keeps its engines' work memory for its life; when the worker ends, that memory
// goes back to the system with it. Freed into the worker's own heap, it stayed resident for good
// (a few hundred kilobytes for each worker the writer ever started), beyond any trim's reach.
TEST(PngDeflateTest, AWorkerThatEndsLeavesNoWorkMemoryBehind)
{
    // The program's allocator settings: blocks of this size are on the heap, not mapped apart.
    MemoryRelief::configure();
    std::vector<uint8_t> noise(256 * 1024);
    uint32_t state = 12345;
    for (uint8_t& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    const auto heapBytes = [] { return ::mallinfo2().arena; };
    const size_t before = heapBytes();
    std::thread worker([&] {
        PngDeflate::prepareThread();
        std::vector<uint8_t> out(PngDeflate::bound(noise.size()));
        for (const EngineRow& row : engineRows) {
            SCOPED_TRACE(row.name);
            EXPECT_TRUE(PngDeflate::compress(
                row.engine, noise.data(), noise.size(), nullptr, 0, true, out.data(), out.size()));
        }
    });
    worker.join();
    ::malloc_trim(0);
    const size_t after = heapBytes();
    EXPECT_LT(after - std::min(after, before), size_t(256 * 1024))
        << "the heap grew from " << before << " to " << after << " bytes";
}
