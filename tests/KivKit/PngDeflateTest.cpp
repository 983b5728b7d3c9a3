#include "KivKit/PngDeflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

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

    const struct {
        const char* name;
        PngDeflate::Engine engine;
    } rows[] = {
        { "zlib", PngDeflate::Engine::zlib },
        { "zlib runs only", PngDeflate::Engine::zlibRuns },
        { "ISA-L (zlib without it)", PngDeflate::Engine::isal },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QByteArray stream;
        ASSERT_TRUE(PngDeflate::compress(row.engine, first.data(), first.size(), nullptr, 0, false, stream));
        ASSERT_TRUE(PngDeflate::compress(
            row.engine, second.data(), second.size(), first.data(), first.size(), true, stream));
        EXPECT_EQ(inflateRaw(stream, expected.size()), expected);
    }
}
