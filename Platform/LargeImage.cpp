#include "LargeImage.h"

#include "Platform/LargeBuffer.h"

#include <QColorSpace>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace LargeImageLocal {

// Freed bitmaps wait here for the next one of the same size: a bitmap made again for every
// render or edit then costs no page faults at all. Never destroyed, as images may outlive it.
struct Pool {
    std::mutex lock;
    std::vector<LargeBuffer> spare;
};

Pool& pool()
{
    static Pool* shared = new Pool;
    return *shared;
}

constexpr size_t maxSpareCount = 3;
constexpr size_t maxSpareBytes = size_t(160) << 20;

// What an image's cleanup function gets: the memory behind its pixels.
struct Block {
    LargeBuffer buffer;
};

void giveBack(void* info)
{
    std::unique_ptr<Block> block(static_cast<Block*>(info));
    Pool& p = pool();
    const std::lock_guard guard(p.lock);
    size_t bytes = block->buffer.size();
    for (const LargeBuffer& b : p.spare)
        bytes += b.size();
    if (p.spare.size() < maxSpareCount && bytes <= maxSpareBytes)
        p.spare.push_back(std::move(block->buffer));
}

LargeBuffer take(size_t bytes)
{
    Pool& p = pool();
    {
        const std::lock_guard guard(p.lock);
        const auto found = std::find_if(
            p.spare.begin(), p.spare.end(), [bytes](const LargeBuffer& b) { return b.size() == bytes; });
        if (found != p.spare.end()) {
            LargeBuffer buffer = std::move(*found);
            p.spare.erase(found);
            return buffer;
        }
    }
    LargeBuffer buffer;
    if (!buffer.resize(bytes))
        return {};
    return buffer;
}

} // namespace LargeImageLocal

namespace LargeImage {

QImage allocate(const QSize& size, QImage::Format format)
{
    if (size.isEmpty() || format == QImage::Format_Invalid)
        return {};
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows of whole 32-bit words, as Qt lays them out itself.
    const qsizetype bytesPerLine = ((qsizetype(size.width()) * depth + 31) / 32) * 4;
    const qsizetype bytes = bytesPerLine * size.height();
    if (bytes < minimumBytes || bytesPerLine > std::numeric_limits<int>::max())
        return QImage(size, format);
    auto block = std::make_unique<LargeImageLocal::Block>();
    block->buffer = LargeImageLocal::take(size_t(bytes));
    if (!block->buffer.data())
        return QImage(size, format);
    uchar* data = block->buffer.data();
    QImage image(
        data, size.width(), size.height(), bytesPerLine, format, &LargeImageLocal::giveBack, block.get());
    if (!image.isNull())
        block.release();
    return image;
}

void releaseSpare()
{
    std::vector<LargeBuffer> freed;
    LargeImageLocal::Pool& p = LargeImageLocal::pool();
    const std::lock_guard guard(p.lock);
    freed.swap(p.spare);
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
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            if (!std::all_of(line, line + image.width(), [](QRgb p) { return qAlpha(p) == 255; }))
                return image.convertToFormat(target);
        }
    }
    QImage copy = allocate(image.size(), target);
    if (copy.isNull())
        return {};
    const size_t rowBytes = size_t(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y) {
        uchar* out = copy.scanLine(y);
        std::memcpy(out, image.constScanLine(y), rowBytes);
        if (from == QImage::Format_RGB32) {
            // The unused byte of RGB32 is 0xff by Qt's rule, but not in every foreign buffer.
            auto* pixels = reinterpret_cast<QRgb*>(out);
            for (int x = 0; x < image.width(); ++x)
                pixels[x] |= 0xff000000u;
        }
    }
    copy.setColorSpace(image.colorSpace());
    copy.setDevicePixelRatio(image.devicePixelRatio());
    copy.setDotsPerMeterX(image.dotsPerMeterX());
    copy.setDotsPerMeterY(image.dotsPerMeterY());
    copy.setOffset(image.offset());
    return copy;
}

} // namespace LargeImage
