/*
 * Strokes a dashed rounded frame, either as a widget of its own or through the static paint, which
 * takes a caller's painter and gives it back in its former state.
 */
#include "KivPlus/Kit/DashedOutline.h"

#include "KivKit/UI/EditorTokens.h"

#include <QPainter>
#include <QPainterPath>

DashedOutline::DashedOutline(double radius, QWidget* parent)
    : QWidget(parent)
    , radius(radius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DashedOutline::paint(QPainter& painter, const QRectF& bounds, double radius, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1, Qt::CustomDashLine, Qt::FlatCap);
    // Dash lengths count in pen widths, so they equal 4 and 3 units just while the pen is 1 wide.
    pen.setDashPattern({ 4, 3 });
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.drawPath(path);
    painter.restore();
}

void DashedOutline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), radius, Ed::lineStrong().resolve(this));
}
