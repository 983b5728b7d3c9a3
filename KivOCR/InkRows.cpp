#include "KivOCR/InkRows.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace InkRows {

namespace InkRowsLocal {

// A difference of grey levels that counts as ink against its ground.
constexpr int inkContrast = 40;
// Pages lower than this are a line or two of text, whose tall letters may run almost all the way
// down: none of their columns is taken for a border.
constexpr int minRuleHeight = 80;

struct Stretch {
    int left = 0;
    int right = 0; // exclusive
};

// The commonest grey level of a run: its ground.
int groundOf(const QImage& grey, const Run& run)
{
    std::array<int, 256> counts {};
    for (int y = run.top; y < run.bottom; ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++counts[row[x]];
    }
    return static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

// The stretches of columns holding ink within a run, joined across gaps up to `joinGap` pixels
// (the spaces between the words of one cell), left to right.
QList<Stretch> stretches(const QImage& grey, const Run& run, int joinGap)
{
    const int ground = groundOf(grey, run);
    std::vector<bool> inked(static_cast<size_t>(grey.width()), false);
    for (int y = run.top; y < run.bottom; ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            if (std::abs(row[x] - ground) > inkContrast)
                inked[static_cast<size_t>(x)] = true;
        }
    }
    QList<Stretch> found;
    for (int x = 0; x < grey.width(); ++x) {
        if (!inked[static_cast<size_t>(x)])
            continue;
        if (!found.isEmpty() && x - found.last().right <= joinGap)
            found.last().right = x + 1;
        else
            found.append({ x, x + 1 });
    }
    return found;
}

struct Group {
    QRect box;
    qsizetype firstRun = 0;
    qsizetype lastRun = 0;
};

// A row's ground: its commonest grey level; a pixel far from it is ink.
int groundOf(const uchar* row, int width)
{
    std::array<int, 256> counts {};
    for (int x = 0; x < width; ++x)
        ++counts[row[x]];
    return static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

} // namespace InkRowsLocal

using namespace InkRowsLocal;

QList<Run> runs(const QImage& grey)
{
    return withMarks(inkedRows(grey));
}

QList<Run> inkedRows(const QImage& grey)
{
    const int w = grey.width();
    const int h = grey.height();
    std::vector<int> ground(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        ground[static_cast<size_t>(y)] = groundOf(grey.constScanLine(y), w);
    // A column inked almost all the way down is a window's border, a side bar's edge or a scroll
    // bar, not text: it would join every line into one run (and the text, read as one tall line,
    // would not be enlarged). Only a page taller than a few lines can tell such a column.
    std::vector<int> columnInk(static_cast<size_t>(w), 0);
    for (int y = 0; y < h; ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            if (std::abs(row[x] - ground[static_cast<size_t>(y)]) > inkContrast)
                ++columnInk[static_cast<size_t>(x)];
        }
    }
    std::vector<bool> rule(static_cast<size_t>(w), false);
    if (h >= minRuleHeight) {
        for (int x = 0; x < w; ++x)
            rule[static_cast<size_t>(x)] = columnInk[static_cast<size_t>(x)] >= 0.8 * h;
    }
    QList<Run> found;
    bool open = false;
    for (int y = 0; y < h; ++y) {
        const uchar* row = grey.constScanLine(y);
        bool ink = false;
        for (int x = 0; x < w && !ink; ++x)
            ink = !rule[static_cast<size_t>(x)]
                && std::abs(row[x] - ground[static_cast<size_t>(y)]) > inkContrast;
        if (ink && !open) {
            found.append({ y, y + 1 });
            open = true;
        } else if (ink) {
            found.last().bottom = y + 1;
        } else {
            open = false;
        }
    }
    return found;
}

std::pair<int, int> inkedColumns(const QImage& grey, const Run& strip)
{
    const int w = grey.width();
    int left = w;
    int right = 0;
    for (int y = std::max(0, strip.top); y < std::min(grey.height(), strip.bottom); ++y) {
        const uchar* row = grey.constScanLine(y);
        const int ground = groundOf(row, w);
        for (int x = 0; x < left; ++x) {
            if (std::abs(row[x] - ground) > inkContrast) {
                left = x;
                break;
            }
        }
        for (int x = w - 1; x >= std::max(left, right); --x) {
            if (std::abs(row[x] - ground) > inkContrast) {
                right = x + 1;
                break;
            }
        }
    }
    return left < right ? std::pair { left, right } : std::pair { 0, 0 };
}

QList<Run> withMarks(QList<Run> rows)
{
    const auto height = [](const Run& run) { return run.bottom - run.top; };
    // Whether `mark` is a thin run that belongs to `line` across a gap of `gap` rows.
    const auto belongs = [&](const Run& mark, const Run& line, int gap) {
        return 2 * height(mark) < height(line) && gap <= std::max(2.0, 0.35 * height(line));
    };
    QList<Run> lines;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Run run = rows.at(i);
        const bool toAbove = !lines.isEmpty() && belongs(run, lines.last(), run.top - lines.last().bottom);
        const bool toBelow
            = i + 1 < rows.size() && belongs(run, rows.at(i + 1), rows.at(i + 1).top - run.bottom);
        if (toAbove && (!toBelow || run.top - lines.last().bottom <= rows.at(i + 1).top - run.bottom)) {
            lines.last().bottom = run.bottom;
        } else if (toBelow) {
            rows[i + 1].top = run.top;
        } else {
            lines.append(run);
        }
    }
    return lines;
}

QList<Run> strips(const QList<Run>& runs, int height, int count)
{
    if (runs.isEmpty())
        return {};
    count = std::clamp(count, 1, static_cast<int>(runs.size()));
    int total = 0;
    for (const Run& run : runs)
        total += run.bottom - run.top;
    QList<Run> result;
    int start = 0;
    int inked = 0;
    int made = 0;
    for (qsizetype i = 0; i + 1 < runs.size() && made + 1 < count; ++i) {
        inked += runs.at(i).bottom - runs.at(i).top;
        if (inked * count >= total * (made + 1)) {
            const int cut = (runs.at(i).bottom + runs.at(i + 1).top) / 2;
            result.append({ start, cut });
            start = cut;
            ++made;
        }
    }
    result.append({ start, height });
    return result;
}

QList<Run> cutTall(const Run& strip, const QList<Run>& rows, int most)
{
    most = std::max(most, 1);
    QList<Run> gaps;
    int inkedTo = -1;
    for (const Run& row : rows) {
        if (row.bottom <= strip.top || row.top >= strip.bottom)
            continue;
        if (inkedTo >= 0 && row.top > inkedTo)
            gaps.append({ inkedTo, row.top });
        inkedTo = std::max(inkedTo, row.bottom);
    }
    QList<Run> pieces;
    int top = strip.top;
    while (strip.bottom - top > most) {
        // The widest gap wins: the blank between two lines is wider than the one between a
        // letter and its dot or accent. The lower half first, so that pieces stay near `most`.
        const Run* best = nullptr;
        const auto better = [&](const Run& gap, bool lower) {
            if (!best)
                return true;
            const bool bestLower = (best->top + best->bottom) / 2 > top + most / 2;
            if (lower != bestLower)
                return lower;
            return gap.bottom - gap.top >= best->bottom - best->top;
        };
        for (const Run& gap : gaps) {
            const int middle = (gap.top + gap.bottom) / 2;
            if (middle <= top || middle > top + most)
                continue;
            if (better(gap, middle > top + most / 2))
                best = &gap;
        }
        if (!best) {
            const auto after = std::find_if(
                gaps.begin(), gaps.end(), [&](const Run& gap) { return (gap.top + gap.bottom) / 2 > top; });
            if (after == gaps.end())
                break;
            best = &*after;
        }
        const int cut = (best->top + best->bottom) / 2;
        pieces.append({ top, cut });
        top = cut;
    }
    pieces.append({ top, strip.bottom });
    return pieces;
}

Run inkedPart(const Run& strip, const QList<Run>& runs)
{
    QList<Run> own;
    for (const Run& run : runs) {
        if (run.top >= strip.top && run.top < strip.bottom)
            own.append(run);
    }
    if (own.isEmpty())
        return strip;
    // More than lies between two lines of ordinary text: a strip cut between lines keeps what it
    // had, and only wide blank stretches are left out.
    const int margin = std::max(8, static_cast<int>(std::ceil(2.0 * medianHeight(own))));
    int top = own.first().top;
    int bottom = own.first().bottom;
    for (const Run& run : own) {
        top = std::min(top, run.top);
        bottom = std::max(bottom, run.bottom);
    }
    return { std::max(strip.top, top - margin), std::min(strip.bottom, bottom + margin) };
}

double medianHeight(const QList<Run>& runs)
{
    if (runs.isEmpty())
        return 0;
    QList<int> heights;
    for (const Run& run : runs)
        heights.append(run.bottom - run.top);
    std::sort(heights.begin(), heights.end());
    return heights.at(heights.size() / 2);
}

QList<QRect> unread(const QImage& grey, const QList<Run>& runs, const QList<QRectF>& read)
{
    if (grey.isNull() || grey.format() != QImage::Format_Grayscale8)
        return {};
    const double typical = std::max(medianHeight(runs), 1.0);
    QList<Group> groups;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const Run& run = runs.at(i);
        const int height = run.bottom - run.top;
        // Rules and specks are thinner, pictures taller than any line of this text.
        if (height < std::max(5.0, 0.35 * typical) || height > 4.0 * typical)
            continue;
        QList<QRectF> onRun;
        for (const QRectF& box : read) {
            const double overlap
                = std::min<double>(box.bottom(), run.bottom) - std::max<double>(box.top(), run.top);
            if (overlap > 0.5 * std::min<double>(height, box.height()))
                onRun.append(box);
        }
        const QList<Stretch> inked = stretches(grey, run, static_cast<int>(std::ceil(1.5 * height)));
        if (inked.isEmpty())
            continue;
        QList<Stretch> missing;
        if (onRun.isEmpty()) {
            missing.append({ inked.first().left, inked.last().right });
        } else {
            for (const Stretch& stretch : inked) {
                const bool covered = std::any_of(onRun.begin(), onRun.end(), [&](const QRectF& box) {
                    return std::min<double>(box.right(), stretch.right)
                        - std::max<double>(box.left(), stretch.left)
                        > 0;
                });
                // A lone icon or bullet is narrower than two characters.
                if (!covered && stretch.right - stretch.left >= 1.5 * height)
                    missing.append(stretch);
            }
        }
        for (const Stretch& stretch : missing) {
            const QRect box(stretch.left, run.top, stretch.right - stretch.left, height);
            auto joined = std::find_if(groups.begin(), groups.end(), [&](const Group& group) {
                return group.lastRun == i - 1
                    && std::min(group.box.right(), box.right()) >= std::max(group.box.left(), box.left());
            });
            if (joined != groups.end()) {
                joined->box = joined->box.united(box);
                joined->lastRun = i;
            } else {
                groups.append({ box, i, i });
            }
        }
    }
    // A margin for the reader, short of the ink above and below and of the neighbouring columns.
    const int margin = static_cast<int>(std::ceil(0.5 * typical));
    const int side = static_cast<int>(std::ceil(0.3 * typical));
    QList<QRect> regions;
    for (const Group& group : groups) {
        const int above = group.firstRun > 0 ? runs.at(group.firstRun - 1).bottom : 0;
        const int below = group.lastRun + 1 < runs.size() ? runs.at(group.lastRun + 1).top : grey.height();
        const int top = std::max(group.box.top() - margin, above);
        const int bottom = std::min(group.box.bottom() + 1 + margin, below);
        const int left = std::max(group.box.left() - side, 0);
        const int right = std::min(group.box.right() + 1 + side, grey.width());
        regions.append(QRect(left, top, right - left, bottom - top));
    }
    return regions;
}

} // namespace InkRows
