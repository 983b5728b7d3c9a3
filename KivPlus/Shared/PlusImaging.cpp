#include "KivPlus/Shared/PlusImaging.h"

#include <algorithm>
#include <array>

namespace PlusImaging {

ShotPtr shotWithImage(const Shot& source, QImage image)
{
    return std::make_shared<Shot>(std::move(image), source.scale, source.date, source.context,
        source.sourceRect, std::nullopt, source.hasAlpha);
}

QString cssHexColor(const QColor& color)
{
    if (!color.isValid())
        return QStringLiteral("#000000");
    const QColor rgb = color.toRgb();
    const auto byte = [](float component) {
        return static_cast<int>(std::clamp(static_cast<double>(component), 0.0, 1.0) * 255.0);
    };
    QString text = QStringLiteral("#");
    for (const float component : { rgb.redF(), rgb.greenF(), rgb.blueF() })
        text += QStringLiteral("%1").arg(byte(component), 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

double meanLuminance(const QImage& image, const QRectF& rect)
{
    if (image.isNull() || !rect.isValid())
        return 1;
    const QRect region = rect.normalized().toAlignedRect().intersected(image.rect());
    if (region.isEmpty())
        return 1;
    // Screens and renders are premultiplied ARGB or opaque RGB already; anything else is converted
    // region by region.
    QImage source = image;
    QRect area = region;
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32) {
        source = image.copy(region).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (source.isNull())
            return 1;
        area = source.rect();
    }
    const int w = area.width(), h = area.height();
    // A source pixel belongs to the cell x·8/w (and y·8/h). Luma is linear in the components, so
    // each cell sums its red, green and blue apart and the luma is taken once per cell; each row
    // adds its eight runs of pixels in tight loops.
    std::array<int, 9> edge {};
    for (int c = 0; c <= 8; ++c)
        edge[static_cast<size_t>(c)] = static_cast<int>((qint64(c) * w + 7) / 8);
    struct Cell {
        quint64 r = 0, g = 0, b = 0, n = 0;
    };
    std::array<Cell, 64> cells {};
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(area.top() + y)) + area.left();
        Cell* row = cells.data() + qint64(y) * 8 / h * 8;
        for (int c = 0; c < 8; ++c) {
            quint32 r = 0, g = 0, b = 0;
            const int from = edge[static_cast<size_t>(c)], to = edge[static_cast<size_t>(c) + 1];
            for (int x = from; x < to; ++x) {
                const QRgb p = line[x];
                r += (p >> 16) & 0xff;
                g += (p >> 8) & 0xff;
                b += p & 0xff;
            }
            row[c].r += r;
            row[c].g += g;
            row[c].b += b;
            row[c].n += static_cast<quint64>(to - from);
        }
    }
    // The nearest pixel's cell column, for cells a narrow region leaves empty.
    std::array<quint8, 8> column {};
    for (int c = 0; c < 8; ++c) {
        const int x = std::min(w - 1, static_cast<int>((c + 0.5) * w / 8));
        for (int k = 0; k < 8; ++k) {
            if (x >= edge[static_cast<size_t>(k)] && x < edge[static_cast<size_t>(k) + 1])
                column[static_cast<size_t>(c)] = static_cast<quint8>(k);
        }
    }
    double total = 0;
    for (int cy = 0; cy < 8; ++cy) {
        for (int cx = 0; cx < 8; ++cx) {
            const Cell* cell = &cells[static_cast<size_t>(cy * 8 + cx)];
            if (cell->n == 0) {
                // A region under 8 pixels across: the cell takes its nearest pixel's cell, so that
                // the crop still fills all 64.
                const int sy = std::min(h - 1, static_cast<int>((cy + 0.5) * h / 8));
                cell = &cells[static_cast<size_t>(qint64(sy) * 8 / h * 8 + column[static_cast<size_t>(cx)])];
            }
            const double n = static_cast<double>(cell->n);
            total += (0.2126 * double(cell->r) + 0.7152 * double(cell->g) + 0.0722 * double(cell->b)) / n
                / 255.0;
        }
    }
    return total / 64.0;
}

} // namespace PlusImaging
