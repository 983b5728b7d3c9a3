/*
 * Cuts tall fills into short bands. wholeScale() decides whether cutting is possible and bands()
 * makes the cuts; forEach() and fillRect() combine them and paint in one piece when there is no
 * whole scale.
 */
#include "KivKit/UI/PaintBands.h"

#include <QBrush>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace PaintBands {

namespace {

bool isWhole(double value)
{
    return std::abs(value - std::round(value)) < 1e-9;
}

int rowsPerBand(int scale)
{
    // Scale 2 gives 32 logical rows. Scales above 64 still give 1, as a step of zero would break
    // the division in bands().
    return std::max(1, maxRows / std::max(1, scale));
}

} // namespace

std::optional<int> wholeScale(const QPainter& painter)
{
    const QTransform t = painter.deviceTransform();
    // The horizontal offset is not tested, because the cuts run only between rows.
    if (t.type() > QTransform::TxScale || t.m11() != t.m22() || !isWhole(t.m22()) || !isWhole(t.dy()))
        return std::nullopt;
    const auto scale = static_cast<int>(std::lround(t.m22()));
    if (scale < 1)
        return std::nullopt;
    return scale;
}

QList<QRectF> bands(const QRectF& rect, int scale)
{
    const int step = rowsPerBand(scale);
    QList<QRectF> pieces;
    if (rect.isEmpty())
        return pieces;
    // At scale 1, a rectangle from 10 to 150 is cut at 64 and 128, counted from logical zero and
    // not from its top: 10 to 64, 64 to 128, 128 to 150.
    double top = rect.top();
    // Every cut is a whole logical row, hence a whole device row at a whole scale and offset.
    for (double cut = (std::floor(top / step) + 1) * step; cut < rect.bottom(); cut += step) {
        pieces.append(QRectF(rect.left(), top, rect.width(), cut - top));
        top = cut;
    }
    pieces.append(QRectF(rect.left(), top, rect.width(), rect.bottom() - top));
    return pieces;
}

void forEach(const QPainter& painter, const QRegion& area, const std::function<void(const QRect&)>& paint)
{
    const std::optional<int> scale = wholeScale(painter);
    for (const QRect& rect : area) {
        if (!scale) {
            paint(rect);
            continue;
        }
        for (const QRectF& band : bands(QRectF(rect), *scale))
            paint(band.toRect());
    }
}

void fillRect(QPainter& painter, const QRectF& rect, const QBrush& brush)
{
    const std::optional<int> scale = wholeScale(painter);
    if (!scale) {
        painter.fillRect(rect, brush);
        return;
    }
    for (const QRectF& band : bands(rect, *scale))
        painter.fillRect(band, brush);
}

} // namespace PaintBands
