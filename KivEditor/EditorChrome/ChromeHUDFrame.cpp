/*
 * Draws fill and outline along one path, inset by half a pixel so that the 1-px pen, centred on
 * the path, stays inside the widget and is not cut off.
 */
#include "KivEditor/EditorChrome/ChromeHUDFrame.h"

#include "KivKit/UI/EditorTokens.h"

#include <QPainter>
#include <QPainterPath>

namespace ChromeHUDFrame {

void paint(QWidget* widget, double radius)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    QColor fill = Ed::background().resolve(widget);
    fill.setAlphaF(0.92);
    painter.fillPath(shape, fill);
    painter.strokePath(shape, QPen(Ed::line().resolve(widget), 1));
}

} // namespace ChromeHUDFrame
