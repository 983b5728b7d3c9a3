/*
 * Replaces parts of a shot with coarse blocks of averaged colour. pixelateRegions copies the whole
 * shot, widens each rectangle, and draws the blocks that pixelate makes from the matching crop
 * over the copy. pixelate sums the pixels of each block in one pass and writes the averages back
 * in a second, using the same index tables for both.
 */
#include "KivPlus/Templates/ShotTemplate.h"

#include "Platform/LargeImage.h"

#include <QColorSpace>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ShotTemplatePixelateLocal {

// The block of a pixel along one side: x · count / size, so every block averages exactly the
// pixels it is drawn over.
std::vector<int> blockIndex(int size, int count)
{
    // With size 10 and count 3 the blocks are 4, 3 and 3 pixels wide, so no narrow rest is left at
    // the end. The product is taken in 64 bits because it can exceed int.
    std::vector<int> index(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i)
        index[static_cast<size_t>(i)] = static_cast<int>(qint64(i) * count / size);
    return index;
}

} // namespace ShotTemplatePixelateLocal

double ShotTemplate::blockSize(double scale)
{
    // Scale 2 gives 16 pixels; scale 0.5 would give 4 and is raised to 6.
    return std::max(8 * scale, 6.0);
}

std::optional<QImage> ShotTemplate::pixelate(const QImage& image, double block)
{
    using ShotTemplatePixelateLocal::blockIndex;
    // Written as a negation so that a NaN block is refused as well.
    if (image.isNull() || !(block > 0))
        return std::nullopt;
    // Premultiplied colours weigh each pixel by its alpha, so transparent pixels add no colour to
    // the average. The 32-bit format also lets the lines be read as QRgb.
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return std::nullopt;
    const int w = source.width(), h = source.height();
    // The count is cut down, so blocks come out no smaller than asked: 100 pixels at block 16 give
    // 6 columns. A side shorter than one block still gets one, and the upper limit keeps the cast
    // within int for a tiny block.
    const int columns = std::max(1, static_cast<int>(std::min(1e9, w / block)));
    const int rows = std::max(1, static_cast<int>(std::min(1e9, h / block)));
    const std::vector<int> across = blockIndex(w, columns), down = blockIndex(h, rows);
    struct Sum {
        quint64 a = 0, r = 0, g = 0, b = 0, n = 0;
    };
    std::vector<Sum> sums(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        Sum* row
            = sums.data() + static_cast<size_t>(down[static_cast<size_t>(y)]) * static_cast<size_t>(columns);
        for (int x = 0; x < w; ++x) {
            Sum& sum = row[across[static_cast<size_t>(x)]];
            const QRgb p = line[x];
            sum.a += qAlpha(p);
            sum.r += qRed(p);
            sum.g += qGreen(p);
            sum.b += qBlue(p);
            ++sum.n;
        }
    }
    std::vector<QRgb> averages(sums.size());
    for (size_t i = 0; i < sums.size(); ++i) {
        const Sum& s = sums[i];
        // Adding half the count rounds to the nearest value: a total of 5 over 2 pixels gives 3.
        const auto mean = [&s](quint64 total) { return static_cast<int>((total + s.n / 2) / s.n); };
        // A block size under one pixel makes more blocks than pixels; those that received none
        // must not be divided by zero.
        averages[i] = s.n ? qRgba(mean(s.r), mean(s.g), mean(s.b), mean(s.a)) : 0;
    }
    QImage result = LargeImage::allocate(QSize(w, h), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return std::nullopt;
    result.setColorSpace(image.colorSpace().isValid() ? image.colorSpace() : QColorSpace(QColorSpace::SRgb));
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        const QRgb* row = averages.data()
            + static_cast<size_t>(down[static_cast<size_t>(y)]) * static_cast<size_t>(columns);
        for (int x = 0; x < w; ++x)
            line[x] = row[across[static_cast<size_t>(x)]];
    }
    return result;
}

std::optional<QImage> ShotTemplate::pixelateRegions(const Shot& shot, const QList<QRectF>& rects)
{
    const QImage& source = shot.image;
    if (source.isNull())
        return std::nullopt;
    QImage copy = LargeImage::allocate(
        source.size(), shot.hasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (copy.isNull())
        return std::nullopt;
    {
        // This painter has its own scope so that it is finished before the second one opens on the
        // same image.
        QPainter whole(&copy);
        if (!whole.isActive())
            return std::nullopt;
        // Source mode replaces the new bitmap's pixels, alpha included, instead of blending with
        // whatever they held.
        whole.setCompositionMode(QPainter::CompositionMode_Source);
        whole.drawImage(0, 0, source);
    }
    copy.setColorSpace(QColorSpace(QColorSpace::SRgb));
    const double s = shot.scale;
    const double block = blockSize(s);
    QPainter painter(&copy);
    if (!painter.isActive())
        return std::nullopt;
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRectF& rect : rects) {
        // At scale 2 a rectangle at 100, 50 of 80 by 20 grows to 92, 44 of 96 by 32. Rounding goes
        // outwards, so partly touched pixels are covered too, and normalizing first keeps a
        // negative size from shrinking instead.
        const QRect region = rect.normalized()
                                 .adjusted(-4 * s, -3 * s, 4 * s, 3 * s)
                                 .toAlignedRect()
                                 .intersected(source.rect());
        // A rectangle wholly outside the image has nothing left to cover.
        if (region.isEmpty())
            continue;
        // Every region is made from the untouched image, never from an earlier region's blocks.
        const QImage crop = source.copy(region);
        if (crop.isNull())
            continue;
        const std::optional<QImage> blocks = pixelate(crop, block);
        if (!blocks)
            continue;
        painter.drawImage(region.topLeft(), *blocks);
    }
    painter.end();
    return copy;
}
