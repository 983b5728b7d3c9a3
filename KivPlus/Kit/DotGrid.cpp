/*
 * Fills its area with the background colour and draws the dots over it, at positions from a static
 * helper that needs no widget.
 */
#include "KivPlus/Kit/DotGrid.h"

#include "KivKit/UI/EditorTokens.h"

#include <QPainter>

DotGrid::DotGrid(QWidget* parent)
    : QWidget(parent)
{ }

QList<QPointF> DotGrid::dotCentres(const QSizeF& size)
{
    QList<QPointF> centres;
    // Both bounds are strict: a 50 by 30 area gets x = 10 and 30 with y = 10, so two dots.
    for (double y = 10; y < size.height(); y += 20) {
        for (double x = 10; x < size.width(); x += 20)
            centres.append({ x, y });
    }
    return centres;
}

void DotGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Ed::background().resolve(this));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Ed::line().resolve(this));
    for (const QPointF& centre : dotCentres(size()))
        painter.drawEllipse(centre, 1.0, 1.0);
}
