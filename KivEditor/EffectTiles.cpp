/*
 * Computes small mosaics, their enlargement and fills blended from border pixels. The effects
 * first cut their rectangle to the source with effectArea, then read premultiplied pixels and
 * write a tile that starts at the area's corner. pixelateTile and expandBlocks share blockOf, so
 * enlarging a tile to the size of its area puts each mean back over the pixels it came from.
 * Pixels outside the source are not read, and an empty area or a failed allocation gives a null
 * image.
 */
#include "EffectTiles.h"

#include "KivEditor/SRGBColorSpace.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace EffectTilesLocal {

// The result refers either to the image passed in or to holder, so both must outlive its use.
// Holder stays null when no conversion is needed.
const QImage& premultiplied32(const QImage& image, QImage& holder)
{
    if (image.format() == QImage::Format_ARGB32_Premultiplied)
        return image;
    holder = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return holder;
}

// The pixels start uninitialised; callers must write all of them.
QImage newTile(int width, int height, const QImage& source)
{
    QImage tile(width, height, QImage::Format_ARGB32_Premultiplied);
    if (!tile.isNull())
        tile.setColorSpace(bitmapColorSpace(source));
    return tile;
}

// The block (0 … cells - 1) of position i (0 … length - 1): the one its pixel centre lies in.
inline int blockOf(int i, int cells, int length)
{
    // Splitting 5 pixels into 2 cells puts 0 and 1 in the first and 2 to 4 in the second: pixel 1
    // gives 6 / 10 = 0, pixel 2 gives 10 / 10 = 1. The 64-bit product keeps long sides from
    // overflowing.
    return int((qint64(2 * i + 1) * cells) / (qint64(2) * length));
}

} // namespace EffectTilesLocal

// Negative widths and heights are flipped first. An empty rectangle can still gain a pixel: zero
// width at x 3.5 spans 3 to 4, while at x 3 it stays empty.
QRect integralRect(const QRectF& rect)
{
    const QRectF r = rect.normalized();
    const int left = int(std::floor(r.left()));
    const int top = int(std::floor(r.top()));
    return QRect(left, top, int(std::ceil(r.right())) - left, int(std::ceil(r.bottom())) - top);
}

QRect effectArea(const QImage& source, const QRectF& rect)
{
    return integralRect(rect).intersected(source.rect());
}

QImage pixelateTile(const QImage& source, const QRectF& rect, double blockSize)
{
    using namespace EffectTilesLocal;
    const QRect r = effectArea(source, rect);
    if (r.width() < 1 || r.height() < 1)
        return {};
    QImage holder;
    const QImage& src = premultiplied32(source, holder);
    const int w = r.width();
    const int h = r.height();
    // A width of 25 with block 10 gives 3 columns, of 8, 9 and 8 pixels. A width of 3 with block 2
    // would give 2 columns, but the limit of w / 2 leaves one.
    const double block = std::max(blockSize, 2.0);
    // Never a block thinner than two pixels where the area allows it: a one-pixel block would
    // show an original pixel unchanged.
    const int columns = std::max(1, std::min(int(std::ceil(w / block)), w / 2));
    const int rows = std::max(1, std::min(int(std::ceil(h / block)), h / 2));

    std::vector<quint32> sums(size_t(columns) * rows * 4, 0);
    std::vector<quint32> counts(size_t(columns) * rows, 0);
    // The column split is the same for all rows, so it is worked out once.
    std::vector<int> columnOf(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        columnOf[size_t(x)] = blockOf(x, columns, w);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(r.top() + y)) + r.left();
        const size_t rowBase = size_t(blockOf(y, rows, h)) * columns;
        for (int x = 0; x < w; ++x) {
            const size_t cell = rowBase + size_t(columnOf[size_t(x)]);
            // Premultiplied values are summed, so a pixel counts by its alpha and transparent ones
            // do not tint the mean.
            const QRgb p = line[x];
            quint32* s = &sums[cell * 4];
            s[0] += qRed(p);
            s[1] += qGreen(p);
            s[2] += qBlue(p);
            s[3] += qAlpha(p);
            ++counts[cell];
        }
    }
    QImage tile = newTile(columns, rows, source);
    if (tile.isNull())
        return {};
    for (int j = 0; j < rows; ++j) {
        auto* out = reinterpret_cast<QRgb*>(tile.scanLine(j));
        for (int i = 0; i < columns; ++i) {
            const size_t cell = size_t(j) * columns + i;
            const quint32 n = std::max<quint32>(1, counts[cell]);
            const quint32* s = &sums[cell * 4];
            // Rounds to nearest: a sum of 7 over 2 pixels gives 4. Colour sums do not exceed the
            // alpha sum, so the rounded means remain valid premultiplied values.
            const auto mean = [n](quint32 sum) { return int((sum + n / 2) / n); };
            out[i] = qRgba(mean(s[0]), mean(s[1]), mean(s[2]), mean(s[3]));
        }
    }
    return tile;
}

// To undo the split of pixelateTile, size must be that of the effect area the tile was made from;
// another size gives blocks that do not line up with the averaged ones.
QImage expandBlocks(const QImage& tile, const QSize& size)
{
    using namespace EffectTilesLocal;
    if (tile.isNull() || size.isEmpty())
        return {};
    QImage holder;
    const QImage& src = premultiplied32(tile, holder);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};
    out.setColorSpace(tile.colorSpace());
    std::vector<int> columnOf(static_cast<size_t>(size.width()));
    for (int x = 0; x < size.width(); ++x)
        columnOf[size_t(x)] = blockOf(x, src.width(), size.width());
    // No row is -1, so the first line is computed and previous is set before it is read.
    int lastRow = -1;
    const QRgb* previous = nullptr;
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const int row = blockOf(y, src.height(), size.height());
        if (row == lastRow) {
            // Lines of the same block are identical, so the line above is copied instead of looked
            // up again.
            std::copy(previous, previous + size.width(), line);
        } else {
            const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(row));
            for (int x = 0; x < size.width(); ++x)
                line[x] = in[columnOf[size_t(x)]];
            lastRow = row;
        }
        previous = line;
    }
    return out;
}

QImage eraseFillTile(const QImage& source, int divisor, const QRectF& rect)
{
    using namespace EffectTilesLocal;
    const QRect r = effectArea(source, rect);
    if (r.width() < 1 || r.height() < 1)
        return {};
    QImage holder;
    const QImage& src = premultiplied32(source, holder);
    // One pixel wider than the area on each side, cut to the image. It only bounds the samples;
    // the inside of the area is read just where a side touches the image edge.
    const QRect ring = r.adjusted(-1, -1, 1, 1).intersected(src.rect());
    const int w = r.width();
    const int h = r.height();
    const int step = std::max(divisor, 1);
    // Rounded up so a partial step still gets a pixel: a width of 10 at divisor 4 gives 3 columns,
    // sampled at offsets 0, 4 and 8.
    const int columns = std::max(1, (w + step - 1) / step);
    const int rows = std::max(1, (h + step - 1) / step);

    struct Rgb {
        float r, g, b;
    };
    // A border sample, clamped into the ring: at an image edge that is the area's own pixel.
    const auto at = [&](int x, int y) {
        const int cx = std::clamp(x, ring.left(), ring.right());
        const int cy = std::clamp(y, ring.top(), ring.bottom());
        const QRgb p = reinterpret_cast<const QRgb*>(src.constScanLine(cy))[cx];
        return Rgb { float(qRed(p)), float(qGreen(p)), float(qBlue(p)) };
    };
    std::vector<Rgb> left(static_cast<size_t>(rows)), right(left);
    std::vector<Rgb> top(static_cast<size_t>(columns)), bottom(top);
    for (int m = 0; m < rows; ++m) {
        const int y = r.top() + std::min(h - 1, m * step);
        left[size_t(m)] = at(r.left() - 1, y);
        right[size_t(m)] = at(r.left() + w, y);
    }
    for (int j = 0; j < columns; ++j) {
        const int x = r.left() + std::min(w - 1, j * step);
        top[size_t(j)] = at(x, r.top() - 1);
        bottom[size_t(j)] = at(x, r.top() + h);
    }
    // Weight of the interpolation across: grows towards the left and right borders.
    const auto weight = [](float t) {
        const float nearest = std::min(t, 1.0f - t);
        // The weight is 2 in the middle and 10 at a tenth of the way in. The cap joins without a
        // jump, since 1 / 0.02 is 50, and keeps the value finite at the border.
        return nearest <= 0.02f ? 50.0f : 1.0f / nearest;
    };
    std::vector<float> u(static_cast<size_t>(columns)), a(u);
    for (int j = 0; j < columns; ++j) {
        // Positions are pixel centres as fractions of the tile, so 4 columns lie at 0.125, 0.375,
        // 0.625 and 0.875. They do not depend on the divisor, which lets the preview follow the
        // same blend.
        u[size_t(j)] = (float(j) + 0.5f) / float(columns);
        a[size_t(j)] = weight(u[size_t(j)]);
    }

    QImage tile = newTile(columns, rows, source);
    if (tile.isNull())
        return {};
    for (int m = 0; m < rows; ++m) {
        const float v = (float(m) + 0.5f) / float(rows);
        const float b = weight(v);
        const Rgb& l = left[size_t(m)];
        const Rgb& rr = right[size_t(m)];
        auto* out = reinterpret_cast<QRgb*>(tile.scanLine(m));
        for (int j = 0; j < columns; ++j) {
            const float uj = u[size_t(j)];
            const float aj = a[size_t(j)];
            const Rgb& t = top[size_t(j)];
            const Rgb& bt = bottom[size_t(j)];
            // The noise is a hash of the tile position, with unsigned wraparound, and not a random
            // number: the same box over the same source gives the same tile each time it is
            // computed.
            const std::uint32_t q = (std::uint32_t(j) * 374761393u) ^ (std::uint32_t(m) * 668265263u);
            const std::uint32_t hashed = ((q >> 13) ^ q) * 97u;
            // Maps 0 to 255 onto -1.5 to 1.5. One value serves all three channels, so the grain
            // shifts brightness rather than hue, apart from clamping.
            const float dither = (float(hashed & 255u) / 127.5f - 1.0f) * 1.5f;
            const auto channel = [&](float lc, float rc, float tc, float bc) {
                const float across = (1.0f - uj) * lc + uj * rc;
                const float down = (1.0f - v) * tc + v * bc;
                // At u 0.1 and v 0.5 the weights are 10 and 2, so 200 across and 80 down give
                // (2000 + 160) / 12 = 180 before the dither: the near left border dominates.
                const float value = (aj * across + b * down) / (aj + b) + dither;
                // Clamped before the conversion, because the dither can carry a value below 0 or
                // above 255, which would spill into other channels when packed.
                return int(std::clamp(value, 0.0f, 255.0f));
            };
            // Alpha is fixed at 255, so the fill is opaque even where the source is not.
            out[j] = qRgba(channel(l.r, rr.r, t.r, bt.r), channel(l.g, rr.g, t.g, bt.g),
                channel(l.b, rr.b, t.b, bt.b), 255);
        }
    }
    return tile;
}
