/*
 * Measures, clamps and paints text labels, and paints the ground of panels. A label's box comes
 * from place, its ground is filled, then drawText writes inside the padding. Nothing is stored
 * here, but the caller's painter keeps the changed pen and font.
 */
#include "KivCapture/OverlayView/OverlayPill.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace OverlayPill {

QRectF place(const QString& text, const QFont& font, const QPointF& wanted, const QSizeF& bounds)
{
    const QFontMetricsF metrics(font);
    const QSizeF size(std::ceil(metrics.horizontalAdvance(text)) + 18, std::ceil(metrics.height()) + 10);
    double x = std::max(wanted.x(), 4.0);
    // The right limit is applied last, so it wins over the left one. In a view 800 wide, a box 69
    // wide gets at most x = 727.
    x = std::min(bounds.width() - size.width() - 4, x);
    double y = std::max(wanted.y(), 4.0);
    y = std::min(bounds.height() - size.height() - 4, y);
    return QRectF(QPointF(x, y), size);
}

QRectF draw(QPainter& painter, const QString& text, const QFont& font, const QColor& textColor,
    const QColor& fill, double radius, const QPointF& wanted, const QSizeF& bounds)
{
    const QRectF box = place(text, font, wanted, bounds);
    QPainterPath ground;
    ground.addRoundedRect(box, radius, radius);
    painter.fillPath(ground, fill);
    drawText(painter, box.topLeft() + QPointF(9, 5), text, font, textColor);
    return box;
}

void drawPanel(QPainter& painter, const QRectF& rect, double radius)
{
    QPainterPath ground;
    // Half a point in, the 1-point rim drawn below lies wholly inside `rect`.
    ground.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    QColor night(0x0B, 0x12, 0x26);
    night.setAlphaF(0.92);
    painter.fillPath(ground, night);
    painter.setPen(QPen(QColor(0x28, 0x30, 0x52), 1));
    painter.drawPath(ground);
}

void drawText(
    QPainter& painter, const QPointF& topLeft, const QString& text, const QFont& font, const QColor& color)
{
    painter.setFont(font);
    painter.setPen(color);
    // QPainter takes the baseline here, so the ascent turns a top edge into one.
    painter.drawText(QPointF(topLeft.x(), topLeft.y() + QFontMetricsF(font).ascent()), text);
}

} // namespace OverlayPill
