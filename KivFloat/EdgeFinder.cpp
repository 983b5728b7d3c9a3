/*
 * Measures shapes in a pixel buffer by comparing colours. distance() walks one line and span()
 * joins two such walks. sameColorRect() floods a region from a seed pixel, and outerRect() starts
 * from that box and probes outwards for a border. autoFit() works the other way, trimming a given
 * rectangle inwards. Pixels are read in place, and the working memory of a flood lives only for
 * that call.
 */
#include "KivFloat/EdgeFinder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace EdgeFinder {

int distance(const PixelBuffer& buffer, int x, int y, int dx, int dy, int tolerance)
{
    // A zero direction has to be refused here: the walk would stay on one pixel and the loop would
    // never end.
    if (!buffer.contains(x, y) || (dx == 0 && dy == 0))
        return 0;
    const uchar* origin = buffer.at(x, y);
    const uchar* previous = origin;
    // The step test alone would let a smooth gradient run on for ever. On a grey ramp rising 5 per
    // pixel with tolerance 8, each step passes, but the seventh pixel is 35 from the origin, over
    // the limit of 32, so the result is 6.
    const int drift = 4 * tolerance;
    int n = 0;
    int px = x, py = y;
    while (true) {
        const int qx = px + dx, qy = py + dy;
        if (!buffer.contains(qx, qy))
            return n;
        const uchar* next = buffer.at(qx, qy);
        if (PixelBuffer::delta(previous, next) > tolerance || PixelBuffer::delta(origin, next) > drift)
            return n;
        ++n;
        px = qx;
        py = qy;
        previous = next;
    }
}

Span span(const PixelBuffer& buffer, int x, int y, bool vertical, int tolerance)
{
    if (!buffer.contains(x, y))
        return vertical ? Span { y, y } : Span { x, x };
    if (vertical)
        return { y - distance(buffer, x, y, 0, -1, tolerance), y + distance(buffer, x, y, 0, 1, tolerance) };
    // distance() does not count the starting pixel, so both ends are inclusive: from x = 10 with 3
    // steps left and 4 right the span is 7 to 14.
    return { x - distance(buffer, x, y, -1, 0, tolerance), x + distance(buffer, x, y, 1, 0, tolerance) };
}

namespace EdgeFinderFillLocal {

// A pixel alike to the seed: every channel within the tolerance, tested without branches.
struct Seed {
    int r, g, b;
    unsigned range;
    bool alike(const uchar* p) const
    {
        // Shifting by half and comparing as unsigned checks both bounds at once, since a negative
        // value wraps to a huge one. With tolerance 8, range is 16: differences of -8 and 8 become
        // 0 and 16 and pass, 9 becomes 17 and -9 wraps, so both fail. The single & avoids
        // short-circuit jumps.
        const unsigned half = range / 2;
        return (unsigned(p[0] - r + int(half)) <= range) & (unsigned(p[1] - g + int(half)) <= range)
            & (unsigned(p[2] - b + int(half)) <= range);
    }
};

// A filled run of one row whose neighbour rows are still to be looked at.
struct Run {
    int left;
    int right;
    int y;
};

// The block comes from calloc, so it must be released with free and not with delete.
struct FreeDeleter {
    void operator()(uchar* p) const { std::free(p); }
};

} // namespace EdgeFinderFillLocal

std::optional<QRect> sameColorRect(const PixelBuffer& buffer, int x, int y, int tolerance, qint64 maxPixels)
{
    using namespace EdgeFinderFillLocal;
    if (!buffer.contains(x, y))
        return std::nullopt;
    const int w = buffer.width();
    const int h = buffer.height();
    const uchar* seedPixel = buffer.at(x, y);
    // Clamping keeps the range from going negative, which as unsigned would accept nearly every
    // pixel.
    const int range = std::clamp(tolerance, 0, 255);
    const Seed seed { seedPixel[0], seedPixel[1], seedPixel[2], unsigned(2 * range) };
    // Zeroed pages from the system: only the rows the region touches are ever faulted in, where a
    // cleared vector would write the whole screen's worth first.
    const std::unique_ptr<uchar, FreeDeleter> visitedBlock(
        static_cast<uchar*>(std::calloc(size_t(w) * size_t(h), 1)));
    if (!visitedBlock)
        return std::nullopt;
    uchar* const visited = visitedBlock.get();
    qint64 total = 0;
    int minX = x, maxX = x, minY = y, maxY = y;
    std::vector<Run> runs;
    runs.reserve(1024);
    // Every run is a maximal row of alike pixels, filled whole the moment it is found: so a pixel
    // that is alike and not yet visited starts a run nobody has filled, and the pixels of a row are
    // compared with the seed once each.
    const auto fill = [&](int from, int row) {
        const uchar* line = buffer.at(0, row);
        int left = from;
        while (left > 0 && seed.alike(line + 4 * (left - 1)))
            --left;
        int right = from;
        while (right + 1 < w && seed.alike(line + 4 * (right + 1)))
            ++right;
        // Marking happens before the run is queued, so no later scan can fill it again and total
        // counts each pixel once.
        std::memset(visited + size_t(row) * size_t(w) + size_t(left), 1, size_t(right - left + 1));
        total += right - left + 1;
        minX = std::min(minX, left);
        maxX = std::max(maxX, right);
        minY = std::min(minY, row);
        maxY = std::max(maxY, row);
        runs.push_back({ left, right, row });
        return right;
    };
    fill(x, y);
    while (!runs.empty()) {
        // Tested before each run is expanded, so a huge region is given up early. total may
        // overshoot the limit by what one run adds in its two neighbour rows.
        if (total > maxPixels)
            return std::nullopt;
        const Run run = runs.back();
        runs.pop_back();
        // Only columns directly above or below the run are tried, which makes the region
        // 4-connected: pixels touching at a corner do not join. A run found there may still extend
        // past either end.
        for (const int row : { run.y - 1, run.y + 1 }) {
            if (row < 0 || row >= h)
                continue;
            const uchar* line = buffer.at(0, row);
            const uchar* seen = visited + size_t(row) * size_t(w);
            int sx = run.left;
            while (sx <= run.right) {
                if (seen[sx]) {
                    // Inside a run already filled: jump to its end.
                    const void* gap = std::memchr(seen + sx, 0, size_t(run.right - sx + 1));
                    if (!gap)
                        break;
                    sx = int(static_cast<const uchar*>(gap) - seen);
                } else if (seed.alike(line + 4 * sx)) {
                    // fill() returns the last column of the run, and the one after it is already
                    // known to be unlike or off the row. A run ending at 20 therefore resumes at
                    // 22.
                    sx = fill(sx, row) + 2;
                } else {
                    ++sx;
                }
            }
        }
    }
    if (total > maxPixels)
        return std::nullopt;
    return QRect(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

namespace EdgeFinderLocal {

// How many pixels past `start`, stepping by (dx, dy), form a border: each counts while it differs
// from the next pixel further out; the buffer's outermost row or column never counts.
int borderWidth(
    const PixelBuffer& buffer, int startX, int startY, int dx, int dy, int tolerance, int maxBorder)
{
    int count = 0;
    int kx = startX, ky = startY;
    while (count < maxBorder) {
        const int ox = kx + dx, oy = ky + dy;
        if (!buffer.contains(kx, ky) || !buffer.contains(ox, oy))
            break;
        // Comparing neighbours, not a fixed colour, lets a fading shadow count. With tolerance 8,
        // outward levels 200, 215, 230, 245, 245 give 3.
        if (buffer.channelDelta(kx, ky, ox, oy) <= tolerance)
            break;
        ++count;
        kx = ox;
        ky = oy;
    }
    return count;
}

} // namespace EdgeFinderLocal

std::optional<QRect> outerRect(const PixelBuffer& buffer, int x, int y, int tolerance, int maxBorder)
{
    const std::optional<QRect> inner = sameColorRect(buffer, x, y, tolerance, 2'500'000);
    if (!inner)
        return std::nullopt;
    const int minX = inner->left(), minY = inner->top();
    const int lastX = inner->right(), lastY = inner->bottom();
    // Each side is probed only at its middle, so the border found there decides the whole side.
    const int midX = (minX + lastX) / 2;
    const int midY = (minY + lastY) / 2;
    using EdgeFinderLocal::borderWidth;
    const int up = borderWidth(buffer, midX, minY - 1, 0, -1, tolerance, maxBorder);
    const int down = borderWidth(buffer, midX, lastY + 1, 0, 1, tolerance, maxBorder);
    const int left = borderWidth(buffer, minX - 1, midY, -1, 0, tolerance, maxBorder);
    const int right = borderWidth(buffer, lastX + 1, midY, 1, 0, tolerance, maxBorder);
    // QRect's right() and bottom(), like this corner constructor, are inclusive, so no extra 1 is
    // added.
    return QRect(QPoint(minX - left, minY - up), QPoint(lastX + right, lastY + down));
}

QRectF autoFit(const PixelBuffer& buffer, int tolerance, const QRectF& rect)
{
    const QRectF r = rect.normalized();
    // Fractional edges grow outwards to whole pixels and are then cut to the buffer; right0 and
    // bottom0 are inclusive. Edges at 10.3 and 20.2 give columns 10 to 20.
    const int left0 = std::max(int(std::floor(r.left())), 0);
    const int top0 = std::max(int(std::floor(r.top())), 0);
    const int right0 = std::min(int(std::ceil(r.right())), buffer.width()) - 1;
    const int bottom0 = std::min(int(std::ceil(r.bottom())), buffer.height()) - 1;
    if (right0 - left0 + 1 < 2 || bottom0 - top0 + 1 < 2)
        return rect;
    const uchar* reference = buffer.at(left0, top0);
    const auto content
        = [&](int px, int py) { return PixelBuffer::delta(reference, buffer.at(px, py)) > tolerance; };
    const auto rowHasContent = [&](int row, int from, int to) {
        for (int px = from; px <= to; ++px) {
            if (content(px, row))
                return true;
        }
        return false;
    };
    const auto columnHasContent = [&](int column, int from, int to) {
        for (int py = from; py <= to; ++py) {
            if (content(column, py))
                return true;
        }
        return false;
    };
    int top = top0, bottom = bottom0, left = left0, right = right0;
    // Content must be known to exist before trimming; otherwise the loops below would shrink an
    // empty selection to a single pixel.
    bool any = false;
    for (int py = top0; py <= bottom0 && !any; ++py)
        any = rowHasContent(py, left0, right0);
    if (!any)
        return rect;
    while (top < bottom && !rowHasContent(top, left, right))
        ++top;
    while (bottom > top && !rowHasContent(bottom, left, right))
        --bottom;
    // Rows are trimmed first, so the column scans cover only the rows that remain. No content is
    // lost, because the removed rows held none.
    while (left < right && !columnHasContent(left, top, bottom))
        ++left;
    while (right > left && !columnHasContent(right, top, bottom))
        --right;
    return QRectF(left, top, right - left + 1, bottom - top + 1);
}

} // namespace EdgeFinder
