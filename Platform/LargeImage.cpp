/*
 * Chooses where a bitmap's pixels live and builds premultiplied copies on top of that choice.
 * Sizes below the threshold go to QImage's own allocation, larger ones to ImageMemory. The copy
 * takes its target from the same allocation when the source pixels can be used unchanged, and
 * otherwise leaves both conversion and memory to Qt.
 */
#include "LargeImage.h"

#include "Platform/ImageMemory.h"

#include <QColorSpace>

#include <algorithm>
#include <cstring>
#include <limits>

namespace LargeImage {

QImage allocate(const QSize& size, QImage::Format format)
{
    if (size.isEmpty() || format == QImage::Format_Invalid)
        return {};
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows of whole 32-bit words, as Qt lays them out itself.
    const qsizetype bytesPerLine = ((qsizetype(size.width()) * depth + 31) / 32) * 4;
    // At 32 bits per pixel, 1024 x 1024 makes exactly 4 MiB and goes to ImageMemory, while 1024 x
    // 1023 stays with QImage.
    if (bytesPerLine * size.height() < minimumBytes || bytesPerLine > std::numeric_limits<int>::max())
        return QImage(size, format);
    QImage image = ImageMemory::image(size.width(), size.height(), format);
    // When ImageMemory has nothing to give, QImage gets a try, so null means that both failed.
    return image.isNull() ? QImage(size, format) : image;
}

void releaseSpare()
{
    ImageMemory::release();
}

QImage premultipliedCopy(const QImage& image)
{
    constexpr QImage::Format target = QImage::Format_ARGB32_Premultiplied;
    const QImage::Format from = image.format();
    if (image.isNull())
        return {};
    if (from != target && from != QImage::Format_RGB32 && from != QImage::Format_ARGB32)
        return image.convertToFormat(target);
    // Straight ARGB32 that is opaque throughout is already premultiplied; any other is left to Qt.
    if (from == QImage::Format_ARGB32) {
        // One pixel with alpha 254 is enough to send the whole image to Qt, since its colours need
        // scaling.
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            if (!std::all_of(line, line + image.width(), [](QRgb p) { return qAlpha(p) == 255; }))
                return image.convertToFormat(target);
        }
    }
    QImage copy = allocate(image.size(), target);
    if (copy.isNull())
        return {};
    // Pixel bytes only, without row padding: source and copy may have different strides, so each
    // row is located through its own scan line.
    const size_t rowBytes = size_t(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y) {
        uchar* out = copy.scanLine(y);
        std::memcpy(out, image.constScanLine(y), rowBytes);
        if (from == QImage::Format_RGB32) {
            // The unused byte of RGB32 is 0xff by Qt's rule, but not in every foreign buffer.
            auto* pixels = reinterpret_cast<QRgb*>(out);
            // For example, 0x00123456 becomes 0xff123456; left alone, it would count as fully
            // transparent in the target format.
            for (int x = 0; x < image.width(); ++x)
                pixels[x] |= 0xff000000u;
        }
    }
    // The row copies carry pixels only, so the image's other properties are set by hand.
    copy.setColorSpace(image.colorSpace());
    copy.setDevicePixelRatio(image.devicePixelRatio());
    copy.setDotsPerMeterX(image.dotsPerMeterX());
    copy.setDotsPerMeterY(image.dotsPerMeterY());
    copy.setOffset(image.offset());
    return copy;
}

} // namespace LargeImage
