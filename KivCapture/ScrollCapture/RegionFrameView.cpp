/*
 * Paints an unfilled dashed rectangle on a translucent widget that takes no mouse events itself.
 */
#include "KivCapture/ScrollCapture/RegionFrameView.h"

#include <QPainter>
#include <QPen>

RegionFrameView::RegionFrameView(const QColor& color, QWidget* parent)
    : QWidget(parent)
    , strokeColor(color)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RegionFrameView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(strokeColor, 2);
    // Dash lengths count in pen widths: 6 and 4 points at width 2.
    pen.setDashPattern({ 3, 2 });
    pen.setDashOffset(0);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
}
