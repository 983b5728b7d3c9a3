#include "KivPlus/DesignQA/QAEngine.h"

#include "KivKit/Language/Lang.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace QAEngineLocal {

// The image composed over white, as one grey byte per pixel at full size. Premultiplied colour
// over white is c + (255 − a) per channel; the luma weights sum to 256, so white stays 255.
QAEngine::Grey fullGrey(const QImage& image)
{
    QAEngine::Grey grey;
    if (image.isNull())
        return grey;
    // RGB32 keeps an opaque alpha byte, so it reads as premultiplied as it is.
    const QImage source = image.format() == QImage::Format_RGB32
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    grey.w = source.width();
    grey.h = source.height();
    grey.validH = grey.h;
    grey.px.resize(static_cast<std::size_t>(grey.w) * grey.h);
    for (int y = 0; y < grey.h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        std::uint8_t* out = grey.px.data() + static_cast<std::size_t>(y) * grey.w;
        for (int x = 0; x < grey.w; ++x) {
            const QRgb p = line[x];
            const unsigned back = 255u - qAlpha(p);
            const unsigned r = qRed(p) + back;
            const unsigned g = qGreen(p) + back;
            const unsigned b = qBlue(p) + back;
            out[x] = static_cast<std::uint8_t>((77u * r + 150u * g + 29u * b + 128u) >> 8);
        }
    }
    return grey;
}

// The source pixels that one target pixel of an area-average scale covers, with their overlaps.
// Lengths are counted so that a source pixel is `to` long and a target pixel `from` long, so the
// weights of one target pixel sum to `from`.
struct Taps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<std::uint32_t> weights; // count[i] entries per target pixel, in order
    std::vector<int> offset;
};

Taps taps(int from, int to)
{
    Taps t;
    t.first.resize(to);
    t.count.resize(to);
    t.offset.resize(to);
    const std::int64_t f = from;
    const std::int64_t n = to;
    for (int i = 0; i < to; ++i) {
        const std::int64_t start = i * f;
        const std::int64_t end = (i + 1) * f;
        const int j0 = static_cast<int>(start / n);
        const int j1 = static_cast<int>(std::min<std::int64_t>((end + n - 1) / n, from));
        t.first[i] = j0;
        t.count[i] = j1 - j0;
        t.offset[i] = static_cast<int>(t.weights.size());
        for (int j = j0; j < j1; ++j) {
            const std::int64_t lo = std::max(start, j * n);
            const std::int64_t hi = std::min(end, (j + 1) * n);
            t.weights.push_back(static_cast<std::uint32_t>(hi - lo));
        }
    }
    return t;
}

// Area-averages a full grey image into the top `rows` rows of a w × h white buffer.
QAEngine::Grey scaled(const QAEngine::Grey& full, int w, int h, int rows)
{
    QAEngine::Grey out;
    out.w = std::max(1, w);
    out.h = std::max(1, h);
    out.validH = std::clamp(rows, 0, out.h);
    out.px.assign(static_cast<std::size_t>(out.w) * out.h, 255);
    if (full.w <= 0 || full.h <= 0 || out.validH == 0)
        return out;
    const Taps across = taps(full.w, out.w);
    const Taps down = taps(full.h, out.validH);
    // Each row scaled across, as sums weighted by overlap (255 × full.w at most).
    std::vector<std::uint32_t> wide(static_cast<std::size_t>(full.h) * out.w);
    for (int y = 0; y < full.h; ++y) {
        const std::uint8_t* in = full.px.data() + static_cast<std::size_t>(y) * full.w;
        std::uint32_t* row = wide.data() + static_cast<std::size_t>(y) * out.w;
        for (int x = 0; x < out.w; ++x) {
            const std::uint32_t* weight = across.weights.data() + across.offset[x];
            const std::uint8_t* src = in + across.first[x];
            std::uint32_t sum = 0;
            for (int k = 0; k < across.count[x]; ++k)
                sum += src[k] * weight[k];
            row[x] = sum;
        }
    }
    const std::uint64_t area = static_cast<std::uint64_t>(full.w) * full.h;
    std::vector<std::uint64_t> acc(out.w);
    for (int y = 0; y < out.validH; ++y) {
        std::fill(acc.begin(), acc.end(), 0);
        const std::uint32_t* weight = down.weights.data() + down.offset[y];
        for (int k = 0; k < down.count[y]; ++k) {
            const std::uint32_t* row = wide.data() + static_cast<std::size_t>(down.first[y] + k) * out.w;
            const std::uint64_t wk = weight[k];
            for (int x = 0; x < out.w; ++x)
                acc[x] += row[x] * wk;
        }
        std::uint8_t* target = out.px.data() + static_cast<std::size_t>(y) * out.w;
        for (int x = 0; x < out.w; ++x)
            target[x] = static_cast<std::uint8_t>((acc[x] + area / 2) / area);
    }
    return out;
}

// One level's search around (cx, cy) within ±r: mean absolute difference over the overlap, sampled
// every `s` rows and columns, refused below a third of the minimum sample count, with a small pull
// toward no offset. Nothing when the caller went stale.
std::optional<std::pair<int, int>> searchLevel(const QAEngine::Grey& shot, const QAEngine::Grey& design,
    int n, int cx, int cy, int r, const QAEngine::Stale& stale)
{
    const int L = shot.w;
    const int t = shot.h;
    const int s = L > 600 ? 2 : 1;
    const std::int64_t minimum
        = L > 600 ? (static_cast<std::int64_t>(L) * t) / 4 : static_cast<std::int64_t>(L) * t;
    double bestCost = std::numeric_limits<double>::infinity();
    // With no candidate accepted (each covers too little) the offset stays at none.
    std::pair<int, int> best { 0, 0 };
    for (int dy = cy - r; dy <= cy + r; ++dy) {
        for (int dx = cx - r; dx <= cx + r; ++dx) {
            std::int64_t sum = 0;
            std::int64_t count = 0;
            const int yEnd = std::min(t, dy + n);
            const int xEnd = std::min(L, L + dx);
            const int xStart = std::max(0, dx);
            for (int y = std::max(0, dy); y < yEnd; y += s) {
                const std::uint8_t* a = shot.px.data() + static_cast<std::size_t>(y) * L;
                const std::uint8_t* b = design.px.data() + static_cast<std::size_t>(y - dy) * design.w;
                int rowSum = 0;
                for (int x = xStart; x < xEnd; x += s)
                    rowSum += std::abs(int(a[x]) - int(b[x - dx]));
                sum += rowSum;
                if (xEnd > xStart)
                    count += (xEnd - xStart + s - 1) / s;
            }
            double cost = 3 * count < minimum ? std::numeric_limits<double>::infinity()
                                              : static_cast<double>(sum) / static_cast<double>(count);
            cost += 0.001 * (std::abs(dx) + std::abs(dy));
            if (cost < bestCost) {
                bestCost = cost;
                best = { dx, dy };
            }
        }
        if (stale && stale())
            return std::nullopt;
    }
    return best;
}

} // namespace QAEngineLocal

int QAEngine::scaledHeight(const QImage& image, int targetWidth)
{
    const double h = static_cast<double>(image.height()) * targetWidth / std::max(1, image.width());
    return std::max(1L, std::lround(h));
}

QAEngine::Grey QAEngine::render(const QImage& image, int w, int h, int rows)
{
    return QAEngineLocal::scaled(QAEngineLocal::fullGrey(image), w, h, rows);
}

QAEngine::Prepared QAEngine::prepare(const QImage& shot, const QImage& design)
{
    const int W = shot.width();
    const int H = shot.height();
    Prepared prepared;
    prepared.f = std::max(1.0, static_cast<double>(W) / maxWorkingWidth);
    const int w = std::max(1, static_cast<int>(W / prepared.f));
    const int h = std::max(1, static_cast<int>(H / prepared.f));
    prepared.a = render(shot, w, h, h);
    const int dl = static_cast<int>(scaledHeight(design, W) / prepared.f);
    prepared.b = render(design, w, std::max(dl + 1, h), std::max(1, dl));
    return prepared;
}

std::vector<int> QAEngine::levelWidths(int width)
{
    if (width <= 200)
        return { std::max(40, width) };
    std::vector<int> levels;
    int L = std::min(width, maxWorkingWidth);
    int half = L;
    while (true) {
        levels.insert(levels.begin(), L);
        half = L / 2;
        if (L < 402)
            break;
        L = half;
    }
    levels.insert(levels.begin(), std::max(40, std::min(half, width)));
    return levels;
}

std::pair<int, int> QAEngine::align(
    const QImage& shot, const QImage& design, const Stale& stale, const Prepared* prepared)
{
    using namespace QAEngineLocal;
    const int W = std::max(1, shot.width());
    const int H = shot.height();
    const int D = scaledHeight(design, W);
    const std::vector<int> levels = levelWidths(W);
    if (stale && stale())
        return { 0, 0 };
    // Every level is area-averaged from the finest one, which is averaged once from the full image:
    // scaling a 4K image again for each level cost more than the whole search.
    const int finest = levels.back();
    const double finestRatio = static_cast<double>(finest) / W;
    const int finestRows = std::max(1, static_cast<int>(finestRatio * H));
    const int finestDesignRows = std::max(1, static_cast<int>(finestRatio * D));
    // The working pair is the finest level whenever its sizes agree, which they do but for rounding.
    const bool reuse = prepared && prepared->a.w == finest && prepared->a.h == finestRows
        && prepared->b.w == finest && prepared->b.validH == finestDesignRows;
    Grey shotBase;
    Grey designBase;
    if (reuse) {
        shotBase = prepared->a;
        designBase = prepared->b;
        designBase.h = designBase.validH;
        designBase.px.resize(static_cast<std::size_t>(designBase.w) * designBase.h);
    } else {
        shotBase = scaled(fullGrey(shot), finest, finestRows, finestRows);
        if (stale && stale())
            return { 0, 0 };
        designBase = scaled(fullGrey(design), finest, finestDesignRows, finestDesignRows);
    }
    int bx = 0;
    int by = 0;
    int prevL = 0;
    for (const int L : levels) {
        if (stale && stale())
            return { 0, 0 };
        const double ratio = static_cast<double>(L) / W;
        const int t = std::max(1, static_cast<int>(ratio * H));
        const int n = std::max(1, static_cast<int>(ratio * D));
        const Grey a = L == finest ? shotBase : scaled(shotBase, L, t, t);
        const Grey b = scaled(designBase, L, std::max(t, n), n);
        int cx = 0;
        int cy = 0;
        int r = 16;
        if (prevL > 0) {
            cx = bx * L / prevL;
            cy = by * L / prevL;
            r = 2;
        }
        if (stale && stale())
            return { 0, 0 };
        const std::optional<std::pair<int, int>> best = searchLevel(a, b, n, cx, cy, r, stale);
        if (!best)
            return { 0, 0 };
        bx = best->first;
        by = best->second;
        prevL = L;
    }
    const double back = static_cast<double>(W) / prevL;
    return { static_cast<int>(std::lround(bx * back)), static_cast<int>(std::lround(by * back)) };
}

QString QAEngine::Region::caption() const
{
    if (!dx || !dy)
        return Lang::pick(QStringLiteral("content differs"), QStringLiteral("khác nội dung"));
    return QStringLiteral("Δx %1 · Δy %2 px").arg(*dx).arg(*dy);
}
