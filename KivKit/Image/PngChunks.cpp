/*
 * Builds PNG chunks in memory and appends them to a growing byte array. appendMetadata gathers the
 * data of each chunk from the image and passes it to appendChunk, which adds the framing. Colour
 * space, resolution, offset and text follow in that order, and a part the image lacks adds no
 * chunk.
 */
#include "KivKit/Image/PngChunks.h"

#include "KivKit/Image/PngDeflate.h"

#include <QColorSpace>

#include <algorithm>

namespace PngChunks {

void putBigEndian(uint8_t* out, uint32_t value)
{
    // Shifts give the same bytes on any processor: 3780 is written as 00 00 0E C4.
    out[0] = static_cast<uint8_t>(value >> 24);
    out[1] = static_cast<uint8_t>(value >> 16);
    out[2] = static_cast<uint8_t>(value >> 8);
    out[3] = static_cast<uint8_t>(value);
}

void appendBigEndian(QByteArray& out, uint32_t value)
{
    uint8_t bytes[4];
    putBigEndian(bytes, value);
    out.append(reinterpret_cast<const char*>(bytes), 4);
}

// A chunk's length, type, data and CRC.
void appendChunk(QByteArray& out, const char type[5], const QByteArray& data)
{
    appendBigEndian(out, static_cast<uint32_t>(data.size()));
    // The length counts the data alone, while the CRC covers type and data but not the length. So
    // the position of the type is kept, as an index because appending may move the buffer.
    const qsizetype typeAt = out.size();
    out.append(type, 4);
    out.append(data);
    const auto* crcFrom = reinterpret_cast<const uint8_t*>(out.constData() + typeAt);
    appendBigEndian(out, PngDeflate::crc32(0, crcFrom, static_cast<size_t>(out.size() - typeAt)));
}

namespace PngChunksLocal {

bool isLatin1Key(const QString& key)
{
    // PNG keywords have 1 to 79 characters and no space at either end.
    if (key.isEmpty() || key.size() > 79 || key.startsWith(u' ') || key.endsWith(u' '))
        return false;
    return std::all_of(key.begin(), key.end(), [](QChar c) {
        return (c.unicode() >= 32 && c.unicode() <= 126) || (c.unicode() >= 161 && c.unicode() <= 255);
    });
}

bool isLatin1Text(const QString& text)
{
    // A zero character is refused because zero is the separator inside a text chunk.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 255 && c != QChar(0); });
}

} // namespace PngChunksLocal

// Text whose key or value Latin-1 cannot hold goes in international text chunks.
void appendMetadata(QByteArray& out, const QImage& image, int dotsPerMeterX, int dotsPerMeterY)
{
    using namespace PngChunksLocal;
    const QColorSpace space = image.colorSpace();
    if (space.isValid()) {
        const QByteArray profile = space.iccProfile();
        if (!profile.isEmpty()) {
            QByteArray compressed;
            QByteArray data("ICC profile");
            data.append('\0').append('\0'); // end of name, compression method 0
            // The checksum is taken over the uncompressed profile, as the zlib format wants it.
            const uint32_t adler = PngDeflate::adler32(
                reinterpret_cast<const uint8_t*>(profile.constData()), static_cast<size_t>(profile.size()));
            // compress() yields bare deflate data, so the zlib wrapper is added by hand: these two
            // header bytes before it and the Adler-32 after it. If compression fails, the image is
            // written without a profile.
            compressed.append("\x78\x01", 2);
            if (PngDeflate::compress(PngDeflate::Engine::zlib,
                    reinterpret_cast<const uint8_t*>(profile.constData()),
                    static_cast<size_t>(profile.size()), nullptr, 0, true, compressed)) {
                appendBigEndian(compressed, adler);
                appendChunk(out, "iCCP", data + compressed);
            }
        }
    }
    // Both axes must be known; with either at zero or below, no resolution is written.
    if (dotsPerMeterX > 0 && dotsPerMeterY > 0) {
        QByteArray phys(9, '\0');
        putBigEndian(reinterpret_cast<uint8_t*>(phys.data()), static_cast<uint32_t>(dotsPerMeterX));
        putBigEndian(reinterpret_cast<uint8_t*>(phys.data()) + 4, static_cast<uint32_t>(dotsPerMeterY));
        phys[8] = 1; // metres
        appendChunk(out, "pHYs", phys);
    }
    if (!image.offset().isNull()) {
        QByteArray offs(9, '\0');
        // A negative offset keeps its two's complement bits, so -1 becomes FF FF FF FF.
        putBigEndian(reinterpret_cast<uint8_t*>(offs.data()), static_cast<uint32_t>(image.offset().x()));
        putBigEndian(reinterpret_cast<uint8_t*>(offs.data()) + 4, static_cast<uint32_t>(image.offset().y()));
        offs[8] = 0; // pixels
        appendChunk(out, "oFFs", offs);
    }
    for (const QString& key : image.textKeys()) {
        const QString value = image.text(key);
        if (isLatin1Key(key) && isLatin1Text(value)) {
            appendChunk(out, "tEXt", key.toLatin1() + '\0' + value.toLatin1());
        } else if (!key.isEmpty()) {
            // International text: keyword (Latin-1, cut to the limit), no compression, no language.
            QString keyword = key.left(79);
            // Tests one character at a time and replaces what a keyword cannot hold, so a key of
            // two Chinese characters becomes "__". The value keeps its full text as UTF-8.
            for (QChar& c : keyword) {
                if (!isLatin1Key(QString(c)))
                    c = u'_';
            }
            QByteArray data = keyword.toLatin1();
            // The five zeros are the end of the keyword, the compression flag, the compression
            // method, and the ends of an empty language tag and an empty translated keyword.
            data.append('\0').append('\0').append('\0').append('\0').append('\0');
            appendChunk(out, "iTXt", data + value.toUtf8());
        }
    }
}

} // namespace PngChunks
