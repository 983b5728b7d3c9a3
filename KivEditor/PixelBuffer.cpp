#include "PixelBuffer.h"

#include "KivEditor/SRGBColorSpace.h"
#include "Platform/LargeImage.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace KivEditor {

namespace PixelBufferLocal {

// Straight colour of premultiplied bytes, rounded as Qt's own conversions round.
inline PixelBuffer::Px unpremultiply(const uchar* p)
{
    const int a = p[3];
    if (a == 255 || a == 0)
        return { p[0], p[1], p[2], a };
    const auto channel = [a](int c) { return std::min(255, (c * 255 + a / 2) / a); };
    return { channel(p[0]), channel(p[1]), channel(p[2]), a };
}

// Whether a pixel's straight colour lies within `tolerance` (red + green + blue distance) of
// the seed's.
inline bool matches(const uchar* p, const PixelBuffer::Px& seed, int tolerance)
{
    // Opaque pixels (nearly all of a screenshot) need no division.
    const PixelBuffer::Px c = p[3] == 255 ? PixelBuffer::Px { p[0], p[1], p[2], 255 } : unpremultiply(p);
    return std::abs(c.r - seed.r) + std::abs(c.g - seed.g) + std::abs(c.b - seed.b) <= tolerance;
}

// Premultiplied (or opaque) 32-bit pixels as RGBA bytes: red and blue trade places in each
// little-endian word, in one pass into fresh large-buffer memory.
QImage rgbaBytes(const QImage& image)
{
    QImage out = LargeImage::allocate(image.size(), QImage::Format_RGBA8888_Premultiplied);
    if (out.isNull())
        return out;
    const bool opaque = image.format() == QImage::Format_RGB32;
    const qsizetype width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto* in = reinterpret_cast<const quint32*>(image.constScanLine(y));
        auto* line = reinterpret_cast<quint32*>(out.scanLine(y));
        for (qsizetype x = 0; x < width; ++x) {
            const quint32 p = opaque ? (in[x] | 0xff000000u) : in[x];
            line[x] = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
        }
    }
    out.setColorSpace(image.colorSpace());
    return out;
}

} // namespace PixelBufferLocal

PixelBuffer::Px PixelBuffer::Px::fromUnit(double red, double green, double blue)
{
    return { int(red * 255), int(green * 255), int(blue * 255), 255 };
}

PixelBuffer::PixelBuffer(QImage image)
    : m_image(std::move(image))
{ }

std::shared_ptr<const PixelBuffer> PixelBuffer::create(const QImage& image)
{
    if (image.width() <= 0 || image.height() <= 0)
        return nullptr;
    QImage converted = image;
    if (converted.colorSpace().isValid() && converted.colorSpace() != sRGBColorSpace())
        converted.convertToColorSpace(sRGBColorSpace());
    if (converted.format() == QImage::Format_ARGB32_Premultiplied
        || converted.format() == QImage::Format_RGB32)
        converted = PixelBufferLocal::rgbaBytes(converted);
    else
        converted.convertTo(QImage::Format_RGBA8888_Premultiplied);
    if (converted.isNull() || converted.bytesPerLine() != qsizetype(converted.width()) * 4)
        return nullptr;
    return std::shared_ptr<const PixelBuffer>(new PixelBuffer(std::move(converted)));
}

PixelBuffer::Px PixelBuffer::stored(int x, int y) const
{
    return PixelBufferLocal::unpremultiply(data() + (qsizetype(y) * width() + x) * 4);
}

PixelBuffer::Px PixelBuffer::pixel(int x, int y) const
{
    return stored(std::clamp(x, 0, width() - 1), std::clamp(y, 0, height() - 1));
}

std::optional<QRect> PixelBuffer::floodFillBounds(int x, int y, int tolerance, int maxPixels) const
{
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return std::nullopt;
    // Run by runs first: when the whole area fits in the limit, the order of the visit does not
    // matter and whole runs are far quicker. Only an area larger than the limit is walked pixel by
    // pixel, depth first, so that the box holds exactly the first pixels that walk reaches.
    if (const auto box = spanFillBounds(x, y, tolerance, maxPixels))
        return box;
    return depthFirstFillBounds(x, y, tolerance, maxPixels);
}

std::optional<QRect> PixelBuffer::spanFillBounds(int x, int y, int tolerance, int maxPixels) const
{
    const int w = width();
    const int h = height();
    const Px seed = stored(x, y);
    const uchar* bytes = data();
    // One bit per pixel: a screen-sized fill touches little memory.
    std::vector<quint64> taken((size_t(w) * size_t(h) + 63) / 64, 0);
    const auto isTaken = [&](qsizetype i) { return (taken[size_t(i) >> 6] >> (i & 63)) & 1; };
    const auto take = [&](qsizetype i) { taken[size_t(i) >> 6] |= quint64(1) << (i & 63); };
    const auto fits = [&](int px, int py) {
        const qsizetype i = qsizetype(py) * w + px;
        return !isTaken(i) && PixelBufferLocal::matches(bytes + i * 4, seed, tolerance);
    };

    std::vector<QPoint> seeds { QPoint(x, y) };
    qint64 count = 0;
    int minX = x, maxX = x, minY = y, maxY = y;
    bool first = true;
    while (!seeds.empty()) {
        const QPoint start = seeds.back();
        seeds.pop_back();
        const qsizetype startIndex = qsizetype(start.y()) * w + start.x();
        if (isTaken(startIndex))
            continue;
        // The seed pixel belongs to its area whatever the tolerance; every other one must match.
        if (!first && !PixelBufferLocal::matches(bytes + startIndex * 4, seed, tolerance))
            continue;
        first = false;
        int left = start.x();
        int right = start.x();
        while (left > 0 && fits(left - 1, start.y()))
            --left;
        while (right + 1 < w && fits(right + 1, start.y()))
            ++right;
        for (int px = left; px <= right; ++px)
            take(qsizetype(start.y()) * w + px);
        count += right - left + 1;
        if (count > maxPixels)
            return std::nullopt;
        minX = std::min(minX, left);
        maxX = std::max(maxX, right);
        minY = std::min(minY, start.y());
        maxY = std::max(maxY, start.y());
        for (int ny : { start.y() - 1, start.y() + 1 }) {
            if (ny < 0 || ny >= h)
                continue;
            // One seed per run of fitting pixels next to this one.
            for (int px = left; px <= right; ++px) {
                if (!fits(px, ny))
                    continue;
                seeds.emplace_back(px, ny);
                while (px + 1 <= right && fits(px + 1, ny))
                    ++px;
            }
        }
    }
    return QRect(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

std::optional<QRect> PixelBuffer::depthFirstFillBounds(int x, int y, int tolerance, int maxPixels) const
{
    const int w = width();
    const int h = height();
    const Px seed = stored(x, y);
    const uchar* bytes = data();
    std::vector<quint64> visited((size_t(w) * size_t(h) + 63) / 64, 0);
    const auto markNew = [&](qsizetype i) {
        quint64& word = visited[size_t(i) >> 6];
        const quint64 bit = quint64(1) << (i & 63);
        const bool fresh = !(word & bit);
        word |= bit;
        return fresh;
    };
    std::vector<qsizetype> stack;
    const qsizetype start = qsizetype(y) * w + x;
    stack.push_back(start);
    markNew(start);
    int minX = x, maxX = x, minY = y, maxY = y;
    qint64 popped = 0;
    const auto visit = [&](qsizetype index) {
        if (markNew(index) && PixelBufferLocal::matches(bytes + index * 4, seed, tolerance))
            stack.push_back(index);
    };
    while (!stack.empty() && popped < maxPixels) {
        const qsizetype index = stack.back();
        stack.pop_back();
        ++popped;
        const int px = int(index % w);
        const int py = int(index / w);
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
        // Neighbours in a fixed order; each is compared with the seed, not with the pixel it was
        // reached from, so a slow gradient does not leak.
        if (px + 1 < w)
            visit(index + 1);
        if (px > 0)
            visit(index - 1);
        if (py + 1 < h)
            visit(index + w);
        if (py > 0)
            visit(index - w);
    }
    return QRect(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

RGBA PixelBuffer::borderColor(const QRectF& rect) const
{
    const QRectF r = rect.normalized();
    const int x0 = int(r.left());
    const int x1 = int(r.right());
    const int y0 = int(r.top());
    const int y1 = int(r.bottom());

    struct Bucket {
        int count = 0;
        Px first;
        int order = 0;
    };
    std::unordered_map<int, Bucket> buckets;
    const auto sample = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= width() || y >= height())
            return;
        const Px c = stored(x, y);
        const int key = (c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3);
        auto [it, created] = buckets.try_emplace(key);
        if (created) {
            it->second.first = c;
            it->second.order = int(buckets.size());
        }
        ++it->second.count;
    };
    // Steps bound the work for any size: under 400 columns and 200 rows are read.
    const int spanX = (x1 + 1) - (x0 - 2);
    const int stepX = spanX >= 200 ? spanX / 200 : 1;
    for (int x = x0 - 2; x <= x1 + 1; x += stepX) {
        for (int y : { y0 - 2, y0 - 1, y1, y1 + 1 })
            sample(x, y);
    }
    const int spanY = (y1 + 1) - (y0 - 2);
    const int stepY = spanY >= 100 ? spanY / 100 : 1;
    for (int y = y0 - 2; y <= y1 + 1; y += stepY) {
        for (int x : { x0 - 2, x0 - 1, x1, x1 + 1 })
            sample(x, y);
    }

    const Bucket* best = nullptr;
    for (const auto& entry : buckets) {
        const Bucket& bucket = entry.second;
        // Equal counts go to the colour met first, so the answer does not depend on hashing.
        if (!best || bucket.count > best->count
            || (bucket.count == best->count && bucket.order < best->order))
            best = &bucket;
    }
    if (!best)
        return RGBA(1, 1, 1, 1);
    return RGBA(best->first.r / 255.0, best->first.g / 255.0, best->first.b / 255.0, 1);
}

PixelBuffer::Px PixelBuffer::inkColor(int x, int y) const
{
    const RGBA background = borderColor(QRectF(x - 2, y - 2, 5, 5));
    const Px bg = Px::fromUnit(background.r, background.g, background.b);
    Px best;
    int bestDistance = -1;
    for (int yy = y - 2; yy <= y + 2; ++yy) {
        for (int xx = x - 2; xx <= x + 2; ++xx) {
            const Px c = pixel(xx, yy);
            const int distance = std::abs(c.r - bg.r) + std::abs(c.g - bg.g) + std::abs(c.b - bg.b);
            if (distance > bestDistance) {
                best = c;
                bestDistance = distance;
            }
        }
    }
    return best;
}

} // namespace KivEditor
