#pragma once

#include <QByteArray>
#include <QImage>

#include <cstdint>

// The framing and the chunks around a PNG file's pixels, for our writer.
namespace PngChunks {

void putBigEndian(uint8_t* out, uint32_t value);
void appendBigEndian(QByteArray& out, uint32_t value);

// A chunk's length, type, data and CRC.
void appendChunk(QByteArray& out, const char type[5], const QByteArray& data);

// The chunks before the pixels: colour space, resolution, offset and text, as Qt's writer keeps them.
void appendMetadata(QByteArray& out, const QImage& image, int dotsPerMeterX, int dotsPerMeterY);

} // namespace PngChunks
