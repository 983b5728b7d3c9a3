// Row signatures, key rows and the search for the movement between two frames.
#include "KivCapture/ScrollCapture/Stitcher.h"

#include "KivCapture/PixelUtils.h"

#include <QColorSpace>

#include <algorithm>
#include <cstdlib>

namespace StitcherSearchLocal {

// The bucket b covers columns [b × bucketPixels, (b + 1) × bucketPixels); the last one runs to the
// right edge. `luma(x)` gives the luma of pixel x of the row.
template <typename Luma> void sumRow(int32_t* out, int width, int buckets, int bucketPixels, Luma luma)
{
    for (int b = 0; b < buckets; ++b) {
        const int begin = b * bucketPixels;
        const int end = b == buckets - 1 ? width : begin + bucketPixels;
        int32_t sum = 0;
        for (int x = begin; x < end; ++x)
            sum += luma(x);
        out[b] = sum;
    }
}

inline int32_t lumaOf(int r, int g, int b)
{
    return (77 * r + 150 * g + 29 * b) >> 8;
}

inline int32_t lumaOfPixel(QRgb p)
{
    return lumaOf((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// One row of 32-bit pixels. The pixels go in fixed groups of eight, a loop the compiler turns into
// vector instructions: the signature is most of the time a frame takes to stitch.
void sumPackedRow(const QRgb* line, int32_t* out, int width, int buckets, int bucketPixels)
{
    for (int b = 0; b < buckets; ++b) {
        int x = b * bucketPixels;
        const int end = b == buckets - 1 ? width : x + bucketPixels;
        int32_t sum = 0;
        for (; x + 8 <= end; x += 8) {
            int32_t group[8];
            for (int i = 0; i < 8; ++i)
                group[i] = lumaOfPixel(line[x + i]);
            for (int i = 0; i < 8; ++i)
                sum += group[i];
        }
        for (; x < end; ++x)
            sum += lumaOfPixel(line[x]);
        out[b] = sum;
    }
}

bool isSRGB(const QImage& image)
{
    return !image.colorSpace().isValid() || image.colorSpace() == QColorSpace(QColorSpace::SRgb);
}

bool withinTolerance(const int32_t* a, const int32_t* b, int buckets, int tol)
{
    for (int i = 0; i < buckets; ++i) {
        if (std::abs(a[i] - b[i]) > tol)
            return false;
    }
    return true;
}

} // namespace StitcherSearchLocal

std::optional<Stitcher::Sig> Stitcher::signature(const QImage& image)
{
    using namespace StitcherSearchLocal;
    const int width = image.width();
    const int height = image.height();
    if (width <= 0 || height <= 0)
        return std::nullopt;
    Sig sig;
    sig.rows = height;
    sig.buckets = std::min(24, std::max(1, width));
    sig.bucketPixels = std::max(1, width / sig.buckets);
    sig.values.resize(static_cast<size_t>(height) * sig.buckets);

    // Opaque and premultiplied 32-bit pixels in sRGB are read where they are; anything else goes
    // through the RGBA conversion first. Both give the same bytes.
    const QImage::Format format = image.format();
    if (isSRGB(image) && (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied)) {
        for (int y = 0; y < height; ++y)
            sumPackedRow(reinterpret_cast<const QRgb*>(image.constScanLine(y)),
                sig.values.data() + static_cast<size_t>(y) * sig.buckets, width, sig.buckets,
                sig.bucketPixels);
        return sig;
    }
    const std::optional<PixelUtils::RGBAPixels> pixels = PixelUtils::rgbaPixels(image);
    if (!pixels)
        return std::nullopt;
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const uchar*>(pixels->bytes.constData())
            + static_cast<qsizetype>(y) * pixels->bytesPerRow;
        sumRow(sig.values.data() + static_cast<size_t>(y) * sig.buckets, width, sig.buckets, sig.bucketPixels,
            [line](int x) { return lumaOf(line[4 * x], line[4 * x + 1], line[4 * x + 2]); });
    }
    return sig;
}

std::vector<int> Stitcher::keyRows(const Sig& sig, int from, int to)
{
    std::vector<int> keys;
    const int tol = tolerance(sig);
    const int32_t contrast = 6 * sig.bucketPixels;
    for (int i = std::max(1, from); i < std::min(to, sig.rows); ++i) {
        const int32_t* row = sig.row(i);
        const auto [low, high] = std::minmax_element(row, row + sig.buckets);
        if (*high - *low <= contrast)
            continue;
        const int32_t* above = sig.row(i - 1);
        bool repeats = true;
        for (int b = 0; b < sig.buckets && repeats; ++b)
            repeats = std::abs(row[b] - above[b]) <= tol;
        if (!repeats)
            keys.push_back(i);
    }
    return keys;
}

std::optional<int> Stitcher::findShift(
    const Sig& reference, const Sig& next, int header, int bandEnd, int hint, bool noHint)
{
    const int band = bandEnd - header;
    const int margin = band < 128 ? 16 : band / 8;
    const int maxShift = band - margin;
    if (maxShift <= 0)
        return std::nullopt;
    const std::vector<int> keys = keyRows(next, header, bandEnd);
    if (keys.size() < 4) {
        // A page without detail is taken to have moved as expected.
        if (!noHint && hint > 0 && maxShift >= hint)
            return hint;
        return std::nullopt;
    }

    const int tol = tolerance(next);
    const int buckets = next.buckets;
    std::optional<int> best;
    double bestScore = 0;
    for (int j = 1; j <= maxShift; ++j) {
        // Keys sorted ascending: those whose row k + j of the reference lies inside the band.
        const auto end = std::lower_bound(keys.begin(), keys.end(), bandEnd - j);
        const int n = static_cast<int>(end - keys.begin());
        if (n < 4)
            continue;
        const int step = n < 48 ? 1 : n / 48;
        const int samples = n / step;
        const int allowed = samples < 9 ? 1 : samples / 8;
        int examined = 0;
        int misses = 0;
        bool rejected = false;
        for (int i = 0; i < n; i += step) {
            const int k = keys[static_cast<size_t>(i)];
            ++examined;
            if (!StitcherSearchLocal::withinTolerance(next.row(k), reference.row(k + j), buckets, tol)) {
                ++misses;
                if (misses > allowed) {
                    rejected = true;
                    break;
                }
            }
        }
        if (rejected)
            continue;
        const double score = static_cast<double>(examined - misses) / examined;
        if (!best) {
            best = j;
            bestScore = score;
            continue;
        }
        const bool better = score > bestScore + 0.001;
        const bool nearerHint
            = !noHint && std::abs(score - bestScore) <= 0.001 && std::abs(j - hint) < std::abs(*best - hint);
        if (better || nearerHint) {
            best = j;
            bestScore = score;
        }
    }
    if (best && bestScore >= 0.85)
        return best;
    return std::nullopt;
}
