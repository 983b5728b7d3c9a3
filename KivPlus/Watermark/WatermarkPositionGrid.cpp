/*
 * Draws nine cells and turns a click into an anchor index, counted row by row from the top left.
 * `cellRect` is the one source of the geometry: painting, clicks and hover tips all go through it.
 */
#include "KivPlus/Watermark/WatermarkPositionGrid.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/Watermark/WatermarkPreset.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

WatermarkPositionGrid::WatermarkPositionGrid(int anchor, QWidget* parent)
    : QWidget(parent)
    , chosen(anchor)
{
    setFixedSize(72, 72);
    setCursor(Qt::PointingHandCursor);
}

void WatermarkPositionGrid::setAnchor(int anchor)
{
    // An unchanged place costs no repaint.
    if (chosen == anchor)
        return;
    chosen = anchor;
    update();
}

QRectF WatermarkPositionGrid::cellRect(int anchor)
{
    // Anchor 5 gives row 1, column 2, so its cell starts at (50, 25). The last column ends at 50 +
    // 22 = 72, the widget's fixed width.
    const int row = anchor / 3, column = anchor % 3;
    return { column * 25.0, row * 25.0, 22, 22 };
}

// Gives -1 in the gaps between cells, for example at x = 23.
int WatermarkPositionGrid::cellAt(const QPointF& point) const
{
    for (int anchor = 0; anchor < 9; ++anchor) {
        if (cellRect(anchor).contains(point))
            return anchor;
    }
    return -1;
}

void WatermarkPositionGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int anchor = 0; anchor < 9; ++anchor) {
        QPainterPath cell;
        cell.addRoundedRect(cellRect(anchor), 4, 4);
        painter.fillPath(cell, anchor == chosen ? Theme::accent() : Ed::line().resolve(this));
    }
}

void WatermarkPositionGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // The release decides, so letting go outside the cells chooses nothing.
    const int anchor = event->button() == Qt::LeftButton ? cellAt(event->position()) : -1;
    if (anchor < 0)
        return;
    // The new place is set before the signal, so a listener that calls `setAnchor` with it returns
    // early.
    setAnchor(anchor);
    emit anchorChosen(anchor);
}

bool WatermarkPositionGrid::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int anchor = cellAt(help->pos());
        if (anchor >= 0)
            QToolTip::showText(help->globalPos(), WatermarkPreset::anchorName(anchor), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
