#include "KivKit/Image/PngBandReader.h"

#include "KivKit/Image/ImageCodec.h"

#include <QByteArray>
#include <QColorSpace>
#include <QFile>
#include <QFileInfo>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

namespace PngBandReader {

namespace PngBandReaderLocal {

// libpng reports errors by a jump back to the last setjmp: the functions that set one hold no
// object with a destructor while libpng runs, and everything with one lives in their callers.
struct Reading {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Reading() { png_destroy_read_struct(&png, &info, nullptr); }
};

void readFromFile(png_structp png, png_bytep data, png_size_t length)
{
    auto* file = static_cast<QFile*>(png_get_io_ptr(png));
    if (file->read(reinterpret_cast<char*>(data), static_cast<qint64>(length)) != static_cast<qint64>(length))
        png_error(png, "file ends early");
}

[[noreturn]] void jumpBack(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// A damaged ancillary chunk is no reason to stop; Qt's reader says nothing of them either.
void ignoreWarning(png_structp, png_const_charp) { }

struct Header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool alpha = false;
    // Rows this reader hands over as Qt's reader would.
    bool usable = false;
    // Colour chunks Qt turns into a colour space of their own when there is no usable profile.
    bool otherColour = false;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
};

bool readHeader(png_structp png, png_infop info, Header* header)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    int depth = 0;
    int colour = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &header->width, &header->height, &depth, &colour, &interlace, nullptr, nullptr);
    header->alpha = colour == PNG_COLOR_TYPE_RGB_ALPHA;
    header->usable = depth == 8 && (colour == PNG_COLOR_TYPE_RGB || colour == PNG_COLOR_TYPE_RGB_ALPHA)
        && interlace == PNG_INTERLACE_NONE && png_get_valid(png, info, PNG_INFO_tRNS) == 0;
    header->otherColour = png_get_valid(png, info, PNG_INFO_gAMA | PNG_INFO_cHRM | PNG_INFO_sRGB) != 0;
    if (png_get_valid(png, info, PNG_INFO_iCCP) != 0) {
        png_charp name = nullptr;
        int compression = 0;
        if (png_get_iCCP(png, info, &name, &compression, &header->profile, &header->profileLength) == 0)
            header->profile = nullptr;
    }
    if (!header->usable)
        return true;
    // Qt's rows: blue, green, red, then alpha or a filler of 0xff (ARGB32 and RGB32 in memory).
    png_set_bgr(png);
    if (!header->alpha)
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    header->usable = png_get_rowbytes(png, info) == static_cast<size_t>(header->width) * 4;
    return true;
}

// Copies the grey of the `rows` first rows of `band` into `grey` from row `top`.
bool convertBand(QImage& band, int rows, int top, const BandToGrey& toGrey, QImage& grey)
{
    // A view of the band's first rows that shares its pixels and colour space.
    QImage view(band.bits(), band.width(), rows, band.bytesPerLine(), band.format());
    view.setColorSpace(band.colorSpace());
    const QImage converted = toGrey(view);
    if (converted.format() != QImage::Format_Grayscale8 || converted.size() != view.size())
        return false;
    // The conversion's colour space too (Qt keeps the source's on a grey image).
    if (top == 0)
        grey.setColorSpace(converted.colorSpace());
    for (int r = 0; r < rows; ++r)
        std::memcpy(grey.scanLine(top + r), converted.constScanLine(r), static_cast<size_t>(grey.width()));
    return true;
}

bool readBands(png_structp png, QImage* band, QImage* grey, const BandToGrey* toGrey)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    const int height = grey->height();
    for (int top = 0; top < height; top += bandRows) {
        const int rows = std::min(bandRows, height - top);
        for (int r = 0; r < rows; ++r)
            png_read_row(png, band->scanLine(r), nullptr);
        if (!convertBand(*band, rows, top, *toGrey, *grey))
            return false;
    }
    // As Qt's reader does: a file whose end does not read is no image.
    png_read_end(png, nullptr);
    return true;
}

} // namespace PngBandReaderLocal

using namespace PngBandReaderLocal;

std::optional<QImage> readGrey(const QString& path, const BandToGrey& toGrey)
{
    // Only regular files: a FIFO or a device would block or never end.
    if (!toGrey || !QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    png_byte signature[8];
    if (file.read(reinterpret_cast<char*>(signature), sizeof signature) != qint64(sizeof signature)
        || png_sig_cmp(signature, 0, sizeof signature) != 0)
        return std::nullopt;
    Reading reading;
    reading.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &jumpBack, &ignoreWarning);
    if (!reading.png)
        return std::nullopt;
    reading.info = png_create_info_struct(reading.png);
    if (!reading.info)
        return std::nullopt;
    png_set_read_fn(reading.png, &file, &readFromFile);
    png_set_sig_bytes(reading.png, sizeof signature);
    png_set_user_limits(reading.png, ImageCodec::maxDecodeSide, ImageCodec::maxDecodeSide);
    Header header;
    if (!readHeader(reading.png, reading.info, &header) || !header.usable || header.width < 1
        || header.height < 1)
        return std::nullopt;
    if (static_cast<qint64>(header.width) * header.height * 4
        > static_cast<qint64>(ImageCodec::maxDecodeMegabytes) << 20)
        return std::nullopt;
    // Qt's reader takes a valid profile before any other colour chunk, and without one would
    // make its own colour space of those.
    QColorSpace space;
    if (header.profile)
        space = QColorSpace::fromIccProfile(QByteArray(
            reinterpret_cast<const char*>(header.profile), static_cast<qsizetype>(header.profileLength)));
    if (!space.isValid() && header.otherColour)
        return std::nullopt;
    const int width = static_cast<int>(header.width);
    const int height = static_cast<int>(header.height);
    QImage band(
        width, std::min(bandRows, height), header.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QImage grey(width, height, QImage::Format_Grayscale8);
    if (band.isNull() || grey.isNull())
        return std::nullopt;
    if (space.isValid())
        band.setColorSpace(space);
    if (!readBands(reading.png, &band, &grey, &toGrey))
        return std::nullopt;
    return grey;
}

} // namespace PngBandReader
