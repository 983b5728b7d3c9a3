/*
 * Turns images into PNG or JPEG bytes, turns files or bytes back into images, and answers a few
 * questions about pixels. PNG goes to PngWriter when that handles the image and otherwise to Qt's
 * writer, which JPEG also uses once transparency is flattened onto white. Decoding checks the size
 * the header announces before reading pixels and the real size afterwards. Nothing is kept between
 * calls. Encoders and decoders report failure in their result, while the redrawing functions hand
 * back their input.
 */
#include "KivKit/Image/ImageCodec.h"

#include "KivKit/Image/PngWriter.h"
#include "Platform/Log.h"
#include "Platform/OutsideFile.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace ImageCodec {

namespace {

constexpr double metresPerInch = 0.0254;

// One image written through the codec plugin into memory. The resolution travels as dots per
// metre: the PNG writer stores it in pHYs, the JPEG writer converts it back to dots per inch for
// the JFIF density.
std::optional<QByteArray> encode(const QImage& image, const char* format, int quality, double dpi)
{
    if (image.isNull())
        return std::nullopt;
    // The resolution is set on a copy, so the caller's image keeps its own. At 96 dpi, 96 / 0.0254
    // = 3779.5 becomes 3780 dots per metre.
    QImage withResolution = image;
    const double dotsPerMetre = std::round(dpi / metresPerInch);
    // Tested while still a double, because converting NaN, infinity or a value beyond INT_MAX to
    // int is undefined. When the test fails, the image's own resolution is written.
    if (std::isfinite(dotsPerMetre) && dotsPerMetre >= 1 && dotsPerMetre <= INT_MAX) {
        withResolution.setDotsPerMeterX(static_cast<int>(dotsPerMetre));
        withResolution.setDotsPerMeterY(static_cast<int>(dotsPerMetre));
    }

    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&buffer, format);
    // A negative quality, as pngData passes, leaves the writer's default in place.
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(withResolution)) {
        qCWarning(lcKit) << "image encoding failed:" << format << writer.errorString();
        return std::nullopt;
    }
    buffer.close();
    return bytes;
}

std::optional<QImage> readFirst(QImageReader& reader)
{
    reader.setAllocationLimit(maxDecodeMegabytes);
    // Pixels stay as stored: an orientation in the metadata is not applied.
    reader.setAutoTransform(false);
    const QSize announced = reader.size();
    if (announced.isValid() && (announced.width() > maxDecodeSide || announced.height() > maxDecodeSide))
        return std::nullopt;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    // Some formats cannot announce a size, so the decoded image is measured as well.
    if (image.width() > maxDecodeSide || image.height() > maxDecodeSide)
        return std::nullopt;
    return image;
}

} // namespace

std::optional<QByteArray> pngData(const QImage& image, double dpi)
{
    // Images deeper than 8 bits per channel keep their depth through Qt's writer.
    if (!PngWriter::handles(image))
        return encode(image, "png", -1, dpi);
    PngWriter::Options options;
    const double dotsPerMetre = std::round(dpi / metresPerInch);
    // An unusable dpi leaves the option at its default instead of failing the whole encoding.
    if (std::isfinite(dotsPerMetre) && dotsPerMetre >= 1 && dotsPerMetre <= INT_MAX)
        options.dotsPerMeter = static_cast<int>(dotsPerMetre);
    std::optional<QByteArray> png = PngWriter::encode(image, options);
    if (!png)
        qCWarning(lcKit) << "PNG encoding failed for an image of" << image.size();
    return png;
}

std::optional<QByteArray> jpegData(const QImage& image, double quality, double dpi)
{
    // NaN would pass through clamp and has no integer value, so a quality that is not finite
    // counts as 1. 0.85 gives 85, and 1.7 is clamped to 100.
    const double clamped = std::isfinite(quality) ? std::clamp(quality, 0.0, 1.0) : 1.0;
    return encode(flattened(image), "jpeg", static_cast<int>(std::lround(clamped * 100.0)), dpi);
}

QImage flattened(const QImage& image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0 || !image.hasAlphaChannel())
        return image;
    QImage opaque(image.size(), QImage::Format_RGB32);
    if (opaque.isNull())
        return image;
    opaque.fill(Qt::white);
    {
        // The braces end the painter before the image is changed further. The canvas still has a
        // device pixel ratio of 1 here, so one unit is one pixel.
        QPainter painter(&opaque);
        if (!painter.isActive())
            return image;
        // Source and target rectangles in pixels, so the source's device pixel ratio cannot
        // shrink the drawing.
        const QRectF pixels(0, 0, image.width(), image.height());
        painter.drawImage(pixels, image, pixels);
    }
    opaque.setDotsPerMeterX(image.dotsPerMeterX());
    opaque.setDotsPerMeterY(image.dotsPerMeterY());
    opaque.setDevicePixelRatio(image.devicePixelRatio());
    // This only labels the pixels with the source's colour space; it converts none of them.
    if (image.colorSpace().isValid())
        opaque.setColorSpace(image.colorSpace());
    return opaque;
}

std::optional<QImage> decodeFile(const QString& path)
{
    // Only regular files, asked of the opened file: a FIFO or a device would block or never end.
    auto opened = OutsideFile::open(path, std::numeric_limits<qint64>::max());
    if (!std::holds_alternative<std::unique_ptr<QFile>>(opened))
        return std::nullopt;
    // The reader only borrows the file, which `opened` owns until the function returns.
    QImageReader reader(std::get<std::unique_ptr<QFile>>(opened).get());
    // The content selects the format, not the file name's suffix, so a picture with the wrong
    // suffix still opens.
    reader.setDecideFormatFromContent(true);
    return readFirst(reader);
}

std::optional<QImage> decodeData(const QByteArray& data)
{
    if (data.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    return readFirst(reader);
}

std::variant<QImage, DecodeFailure> decodeBounded(const QByteArray& data, const QString& file, Limits limits)
{
    // Both possible devices are declared before the reader, so they outlive it.
    std::unique_ptr<QFile> source;
    QBuffer buffer;
    QIODevice* device = &buffer;
    if (!file.isEmpty()) {
        auto opened = OutsideFile::open(file, std::numeric_limits<qint64>::max());
        if (!std::holds_alternative<std::unique_ptr<QFile>>(opened))
            return DecodeFailure::notAnImage;
        source = std::move(std::get<std::unique_ptr<QFile>>(opened));
        device = source.get();
    } else {
        buffer.setData(data);
        if (data.isEmpty() || !buffer.open(QIODevice::ReadOnly))
            return DecodeFailure::notAnImage;
    }
    QImageReader reader(device);
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(limits.maxMegabytes);
    reader.setAutoTransform(false);
    // The header decides before any pixel is decoded.
    const QSize announced = reader.size();
    // Four bytes a pixel are counted whatever the real format. With the default limits 16384 ×
    // 4096 needs exactly 256 MB and passes, while one more row is too large. Widening the first
    // factor makes the product 64-bit.
    const auto tooLarge = [&](QSize size) {
        return size.width() > limits.maxSide || size.height() > limits.maxSide
            || qint64(size.width()) * size.height() * 4 > qint64(limits.maxMegabytes) * 1024 * 1024;
    };
    if (announced.isValid() && tooLarge(announced))
        return DecodeFailure::tooLarge;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return reader.error() == QImageReader::InvalidDataError && announced.isValid() && tooLarge(announced)
            ? DecodeFailure::tooLarge
            : DecodeFailure::notAnImage;
    // Catches a picture whose header gave no size, or a smaller one than was decoded.
    if (tooLarge(image.size()))
        return DecodeFailure::tooLarge;
    return image;
}

QImage downscale(const QImage& image, double factor)
{
    if (image.isNull() || !std::isfinite(factor) || factor <= 0)
        return image;
    // Raising to 1 keeps a thin image from vanishing: 1001 × 1 with factor 2 gives 500 × 1. A
    // factor below 1 enlarges.
    const double width = std::max(1.0, std::trunc(image.width() / factor));
    const double height = std::max(1.0, std::trunc(image.height() / factor));
    // Tested before the casts to int, since a tiny factor can push a side beyond that type's
    // range.
    if (width > maxDecodeSide || height > maxDecodeSide)
        return image;
    const QImage smaller = image.scaled(
        static_cast<int>(width), static_cast<int>(height), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return smaller.isNull() ? image : smaller;
}

// Counts horizontal neighbours of nearly the same colour in a small thumbnail; too many of them
// mean a flat screen. Of the 9120 pairs, 4103 flat ones still pass as a photo, but 4104 do not,
// because 410400 < 410400 is false.
bool isPhotoLike(const QImage& image)
{
    constexpr int side = 96;
    constexpr int pairs = side * (side - 1); // 9120
    if (image.isNull())
        return false;
    // Nearest sampling, stretched to the square whatever the aspect ratio; transparent pixels
    // count with their premultiplied colour, as when drawn onto a cleared bitmap.
    const QImage thumb = image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                             .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (thumb.isNull() || thumb.width() != side || thumb.height() != side)
        return false;
    int flat = 0;
    for (int y = 0; y < side; ++y) {
        const uchar* row = thumb.constScanLine(y);
        // Stops one pixel early so that `b` stays inside the row, which leaves 95 pairs a row.
        for (int x = 0; x + 1 < side; ++x) {
            const uchar* a = row + x * 4;
            const uchar* b = a + 4;
            const int difference = std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
            // The three channel differences are summed: 2 + 2 + 2 still counts as flat, 3 + 2 + 2
            // does not.
            if (difference <= 6)
                ++flat;
        }
    }
    // flat / 9120 < 0.45, in whole numbers so that exactly 0.45 is not photo-like.
    return flat * 100 < 45 * pairs;
}

bool hasTransparency(const QImage& image)
{
    if (image.isNull() || !image.hasAlphaChannel())
        return false;
    // Both ARGB32 formats keep alpha in the same byte of a QRgb, so they are read without a
    // conversion.
    const QImage argb
        = (image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied)
        ? image
        : image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(row[x]) != 255)
                return true;
        }
    }
    return false;
}

} // namespace ImageCodec
