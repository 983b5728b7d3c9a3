/*
 * Finds where two placed grey buffers differ and tries to explain each place by a small shift. The
 * offset is rounded to working pixels, a mask marks differing pixels, the mask is reduced to
 * cells, touching cells join into boxes, and each box is searched for a better local placement.
 * The same mask later colours the difference image. Everything stays in working pixels until a
 * region is filled in, where `f` leads back to shot pixels and `scale` to points. A stale check
 * between stages and inside the search drops the whole result, so no partial list leaves
 * compare().
 */
#include "KivPlus/DesignQA/QAEngine.h"

#include "KivKit/UI/Theme.h"

#include <QColorSpace>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace QAEngineCompareLocal {

// Half-open in working pixels: x1 and y1 lie one past the last pixel, so x1 - x0 is the width.
struct Box {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
};

// Marks every pixel whose grey differs from the placed design's by more than `limit`.
std::vector<std::uint8_t> differenceMask(const QAEngine::Prepared& p, int ox, int oy, int limit)
{
    const QAEngine::Grey& a = p.a;
    const QAEngine::Grey& b = p.b;
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(a.w) * a.h, 0);
    // Rows below `validH` are white filler, so they are left out here. Pixels the design does not
    // cover keep 0 and can't become regions.
    const int yEnd = std::min(a.h, oy + b.validH);
    const int xStart = std::max(0, ox);
    const int xEnd = std::min(a.w, b.w + ox);
    for (int y = std::max(0, oy); y < yEnd; ++y) {
        const std::uint8_t* ar = a.px.data() + static_cast<std::size_t>(y) * a.w;
        const std::uint8_t* br = b.px.data() + static_cast<std::size_t>(y - oy) * b.w;
        std::uint8_t* m = mask.data() + static_cast<std::size_t>(y) * a.w;
        // The shot's column x meets the design's column x - ox: with ox = -3, shot column 0 is
        // compared with design column 3. A difference equal to `limit` is not marked.
        for (int x = xStart; x < xEnd; ++x)
            m[x] = std::abs(int(ar[x]) - int(br[x - ox])) > limit ? 1 : 0;
    }
    return mask;
}

// Cells of 8 × 8 working pixels holding a mask pixel that is marked together with all eight of its
// neighbours: differences thinner than three pixels mark none.
std::vector<std::uint8_t> markedCells(const std::vector<std::uint8_t>& mask, int w, int h, int cols, int rows)
{
    std::vector<std::uint8_t> cells(static_cast<std::size_t>(cols) * rows, 0);
    if (w <= 2 || h <= 2)
        return cells;
    // The outermost pixels lack a full ring of neighbours, so they are never tested as centres;
    // they still count as neighbours.
    for (int y = 1; y <= h - 2; ++y) {
        const std::uint8_t* up = mask.data() + static_cast<std::size_t>(y - 1) * w;
        const std::uint8_t* mid = up + w;
        const std::uint8_t* down = mid + w;
        for (int x = 1; x <= w - 2; ++x) {
            // Only the centre's cell is marked: a centre at x = 8 marks column 1, though its left
            // neighbour lies in column 0.
            if (mid[x] && mid[x - 1] && mid[x + 1] && up[x - 1] && up[x] && up[x + 1] && down[x - 1]
                && down[x] && down[x + 1])
                cells[static_cast<std::size_t>(y / 8) * cols + x / 8] = 1;
        }
    }
    return cells;
}

// Groups of touching cells (diagonals count), found in row-major order, as boxes in working pixels.
std::vector<Box> groups(std::vector<std::uint8_t> cells, int cols, int rows, int w, int h)
{
    std::vector<Box> boxes;
    // An explicit stack instead of recursion, so a group covering the whole screen can't exhaust
    // the call stack.
    std::vector<std::pair<int, int>> stack;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            // A cell is 0 when empty, 1 when marked and not yet reached, 2 when it belongs to a
            // group. `cells` is a copy, so the caller's vector is not changed.
            if (cells[static_cast<std::size_t>(row) * cols + col] != 1)
                continue;
            int minC = col, maxC = col, minR = row, maxR = row;
            cells[static_cast<std::size_t>(row) * cols + col] = 2;
            stack.assign(1, { col, row });
            while (!stack.empty()) {
                const auto [c, r] = stack.back();
                stack.pop_back();
                minC = std::min(minC, c);
                maxC = std::max(maxC, c);
                minR = std::min(minR, r);
                maxR = std::max(maxR, r);
                for (int nr = std::max(0, r - 1); nr <= std::min(rows - 1, r + 1); ++nr) {
                    for (int nc = std::max(0, c - 1); nc <= std::min(cols - 1, c + 1); ++nc) {
                        std::uint8_t& cell = cells[static_cast<std::size_t>(nr) * cols + nc];
                        if (cell == 1) {
                            // Set when pushed, not when popped, so a cell with several neighbours
                            // enters the stack once.
                            cell = 2;
                            stack.push_back({ nc, nr });
                        }
                    }
                }
            }
            // The last cells may reach past the buffer: at w = 100 the 13th column spans 96 to 104
            // and is cut to 100.
            boxes.push_back({ minC * 8, minR * 8, std::min((maxC + 1) * 8, w), std::min((maxR + 1) * 8, h) });
        }
    }
    return boxes;
}

// The mean absolute difference with the design placed at (px, py) over the widened box, sampled
// every g pixels; +∞ when fewer than a third of the expected samples overlap the design.
double localCost(const QAEngine::Prepared& p, const Box& e, int g, std::int64_t expected, int px, int py)
{
    const QAEngine::Grey& a = p.a;
    const QAEngine::Grey& b = p.b;
    const int yEnd = std::min(py + b.validH, e.y1);
    const int xStart = std::max(e.x0, px);
    const int xEnd = std::min(px + b.w, e.x1);
    std::int64_t sum = 0;
    std::int64_t count = 0;
    if (xEnd > xStart) {
        // Rounded up to match the loop below: 10 columns at g = 3 are sampled at 0, 3, 6 and 9,
        // which is 4.
        const int perRow = (xEnd - xStart + g - 1) / g;
        for (int y = std::max(e.y0, py); y < yEnd; y += g) {
            const std::uint8_t* ar = a.px.data() + static_cast<std::size_t>(y) * a.w;
            const std::uint8_t* br = b.px.data() + static_cast<std::size_t>(y - py) * b.w;
            int rowSum = 0;
            if (g == 1) {
                for (int x = xStart; x < xEnd; ++x)
                    rowSum += std::abs(int(ar[x]) - int(br[x - px]));
            } else {
                for (int x = xStart; x < xEnd; x += g)
                    rowSum += std::abs(int(ar[x]) - int(br[x - px]));
            }
            sum += rowSum;
            count += perRow;
        }
    }
    // Infinity can't win the caller's `cost < best`, so a placement with little overlap is not
    // chosen for the few samples it happens to match. The test for zero also guards the division.
    if (3 * count < expected || count == 0)
        return std::numeric_limits<double>::infinity();
    return static_cast<double>(sum) / static_cast<double>(count);
}

QImage differenceImage(const QAEngine::Grey& a, const std::vector<std::uint8_t>& mask)
{
    // This format stores R, G, B, X as bytes in that order on every platform, which the writes
    // through `out` depend on.
    QImage image(a.w, a.h, QImage::Format_RGBX8888);
    if (image.isNull())
        return image;
    // The 8-bit components as they are: × 255 of a float fraction can land just under a whole value.
    const QColor mark = Theme::nsMarkRed().toRgb();
    const auto mr = static_cast<std::uint8_t>(mark.red());
    const auto mg = static_cast<std::uint8_t>(mark.green());
    const auto mb = static_cast<std::uint8_t>(mark.blue());
    for (int y = 0; y < a.h; ++y) {
        std::uint8_t* out = image.scanLine(y);
        const std::uint8_t* grey = a.px.data() + static_cast<std::size_t>(y) * a.w;
        const std::uint8_t* m = mask.data() + static_cast<std::size_t>(y) * a.w;
        for (int x = 0; x < a.w; ++x, out += 4) {
            if (m[x]) {
                out[0] = mr;
                out[1] = mg;
                out[2] = mb;
            } else {
                // Squeezes grey into 180 … 255, so the shot stays readable but pale behind the
                // marks: 0 gives 180, 255 gives 255.
                const auto v = static_cast<std::uint8_t>(180 + grey[x] * 75 / 255);
                out[0] = out[1] = out[2] = v;
            }
            out[3] = 255;
        }
    }
    image.setColorSpace(QColorSpace::SRgb);
    return image;
}

} // namespace QAEngineCompareLocal

std::optional<QAEngine::Result> QAEngine::compare(const QImage& shot, const QImage& design,
    const Prepared* prepared, int dx, int dy, const Stale& stale, double threshold, double scale)
{
    using namespace QAEngineCompareLocal;
    // An empty `stale` means never stale; calling an empty std::function would throw.
    const auto isStale = [&stale] { return stale && stale(); };
    // Must outlive `p`, which refers to it when the caller passes no pair.
    Prepared own;
    if (!prepared) {
        own = prepare(shot, design);
        prepared = &own;
    }
    const Prepared& p = *prepared;
    const int w = p.a.w;
    const int h = p.a.h;
    const double f = p.f;
    const QRectF bounds(0, 0, shot.width(), shot.height());
    scale = std::max(1.0, scale);
    if (isStale())
        return std::nullopt;
    const int ox = static_cast<int>(std::lround(dx / f));
    const int oy = static_cast<int>(std::lround(dy / f));
    // Cut toward zero: a threshold of 0.1 gives 25, so grey values must differ by at least 26.
    const int limit = static_cast<int>(threshold * 255);
    const std::vector<std::uint8_t> mask = differenceMask(p, ox, oy, limit);
    if (isStale())
        return std::nullopt;
    const int cols = (w + 7) / 8;
    const int rows = (h + 7) / 8;
    std::vector<Box> boxes = groups(markedCells(mask, w, h, cols, rows), cols, rows, w, h);
    if (isStale())
        return std::nullopt;
    // Discovery order is not enough: a group found by its top cell may reach further left below
    // it. Sorting comes before the cut, so the topmost regions are kept, and ids follow this
    // order.
    std::stable_sort(boxes.begin(), boxes.end(),
        [](const Box& l, const Box& r) { return l.y0 != r.y0 ? l.y0 < r.y0 : l.x0 < r.x0; });
    if (boxes.size() > static_cast<std::size_t>(maxRegions))
        boxes.resize(maxRegions);
    // Search reach of 12 points in working pixels, at least 4: scale 2 and f 4 give 6.
    const int R = std::max(4, static_cast<int>(12 * scale / f));

    Result result;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (isStale())
            return std::nullopt;
        const Box& box = boxes[i];
        const Box wide { std::max(0, box.x0 - R), std::max(0, box.y0 - R), std::min(box.x1 + R, w),
            std::min(box.y1 + R, h) };
        const std::int64_t area = static_cast<std::int64_t>(wide.x1 - wide.x0) * (wide.y1 - wide.y0);
        // Keeps the samples near 6000 however large the box is: an area of 60000 gives g = 3 and
        // 6666 expected samples, while an area below 6000 uses every pixel.
        const int g = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(area / 6000))));
        const std::int64_t expected = area / (static_cast<std::int64_t>(g) * g);
        const double baseline = localCost(p, wide, g, expected, ox, oy);
        if (isStale())
            return std::nullopt;
        double best = baseline;
        int vx = 0;
        int vy = 0;
        for (int sy = -R; sy <= R; ++sy) {
            // The first row needs no check, as one was made just before the loop.
            if (sy > -R && isStale())
                return std::nullopt;
            for (int sx = -R; sx <= R; ++sx) {
                if (sx == 0 && sy == 0)
                    continue;
                const double cost = localCost(p, wide, g, expected, ox + sx, oy + sy);
                // Strict, so on a tie the global placement wins, then the shift tried first.
                if (cost < best) {
                    best = cost;
                    vx = sx;
                    vy = sy;
                }
            }
        }
        Region region;
        region.id = static_cast<int>(i) + 1;
        // Cell edges multiplied by `f` can pass the shot's edge, so the rect is cut to it.
        region.rect = QRectF(box.x0 * f, box.y0 * f, (box.x1 - box.x0) * f, (box.y1 - box.y0) * f) & bounds;
        // A shift counts as movement only when it removes nearly half of the difference: a
        // baseline of 20 needs a cost below 11. Otherwise `dx` and `dy` stay empty and the region
        // counts as different content.
        if ((vx != 0 || vy != 0) && std::isfinite(best) && best < 0.55 * baseline) {
            // Working pixels to shot pixels to points: vx = 4 at f = 1.5 and scale 2 gives 3.
            region.dx = static_cast<int>(std::lround(vx * f / scale));
            region.dy = static_cast<int>(std::lround(vy * f / scale));
        }
        result.regions.push_back(region);
    }
    if (isStale())
        return std::nullopt;
    result.diffImage = differenceImage(p.a, mask);
    return result;
}
