/*
 * Paints a rounded, outlined ground in the editor's colours, resolved again at each paint.
 */
#include "KivOCR/TextGrab/PaneRow.h"

#include "KivKit/UI/EditorTokens.h"

#include <QPainter>
#include <QPainterPath>

PaneRow::PaneRow(QWidget* parent, double radius)
    : QWidget(parent)
    , radius(radius)
{ }

void PaneRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel inwards, so the one-pixel outline is not cut off at the edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(path, Ed::background().resolve(this));
    painter.setPen(QPen(Ed::line().resolve(this), 1));
    painter.drawPath(path);
}
