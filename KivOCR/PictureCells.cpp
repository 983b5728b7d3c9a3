#include "KivOCR/PictureCells.h"

#include <algorithm>
#include <array>
#include <vector>

namespace PictureCells {

namespace PictureCellsLocal {

// Text and the interface around it stand on a flat ground (or flat ink, in a heading): more than
// this share of a cell lies within one level of its commonest level, even in dense small text
// (at least 0.56 measured). Photos, grainy or smooth, change from pixel to pixel: at most 0.5,
// mostly 0.1 to 0.3.
constexpr double flatShare = 0.45;
// A picture cell is painted when at least this share of the cells around it (itself included; at
// the image's edge only those inside it) are pictures too. A cell with pictures all around is
// painted whatever it looks like: a flat patch of a photo holds no text worth an index entry.
constexpr double pictureNeighbours = 5.0 / 9.0;

} // namespace PictureCellsLocal

using namespace PictureCellsLocal;

bool isPicture(const QImage& grey, const QRect& cell)
{
    const QRect area = cell.intersected(grey.rect());
    if (area.isEmpty())
        return false;
    std::array<int, 256> counts {};
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[row[x]];
    }
    int flat = 0;
    for (int level = 0; level < 256; ++level) {
        const int around = counts[static_cast<size_t>(level)]
            + (level > 0 ? counts[static_cast<size_t>(level - 1)] : 0)
            + (level < 255 ? counts[static_cast<size_t>(level + 1)] : 0);
        flat = std::max(flat, around);
    }
    const double pixels = static_cast<double>(area.width()) * area.height();
    return flat / pixels < flatShare;
}

QImage withoutPictures(const QImage& grey, double* painted)
{
    if (painted)
        *painted = 0;
    if (grey.isNull() || grey.format() != QImage::Format_Grayscale8)
        return grey;
    const int columns = (grey.width() + cellSize - 1) / cellSize;
    const int rows = (grey.height() + cellSize - 1) / cellSize;
    std::vector<char> picture(static_cast<size_t>(columns) * rows, 0);
    const auto at
        = [&](int column, int row) -> char& { return picture[static_cast<size_t>(row) * columns + column]; };
    bool any = false;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            at(column, row)
                = isPicture(grey, QRect(column * cellSize, row * cellSize, cellSize, cellSize)) ? 1 : 0;
            any = any || at(column, row);
        }
    }
    if (!any)
        return grey;
    // Painted in the commonest level of the whole image (the page's ground, light or dark), so that
    // no new edge appears where a picture was.
    std::array<int, 256> levels {};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++levels[line[x]];
    }
    const auto ground = static_cast<uchar>(std::max_element(levels.begin(), levels.end()) - levels.begin());
    QImage out = grey;
    int count = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            int around = 0;
            int cells = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int c = column + dx;
                    const int r = row + dy;
                    if (c < 0 || c >= columns || r < 0 || r >= rows)
                        continue;
                    ++cells;
                    around += at(c, r) ? 1 : 0;
                }
            }
            const bool picture = at(column, row) != 0;
            if (picture ? around < pictureNeighbours * cells : around < cells - 1)
                continue;
            ++count;
            const QRect cell
                = QRect(column * cellSize, row * cellSize, cellSize, cellSize).intersected(out.rect());
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                std::fill_n(out.scanLine(y) + cell.left(), cell.width(), ground);
        }
    }
    if (painted)
        *painted = static_cast<double>(count) / (static_cast<double>(columns) * rows);
    return out;
}

} // namespace PictureCells
