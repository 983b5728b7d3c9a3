#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// Where the result panel goes and how large it is. Every rectangle is in global coordinates with
// the origin at the top-left of the primary screen, y downward. Pure.
namespace ResultPanelGeometry {

struct PanelSize {
    double width = 600;
    double textMaxHeight = 420;
};
// `visible`: the available area of the screen under the pointer.
PanelSize panelSize(
    const QString& previewMain, const std::optional<QRectF>& selection, const QRectF& visible);

struct Screen {
    QRectF frame;
    QRectF visible;
};
// The panel's top-left corner (its top edge stays there while its content changes height):
// right edges aligned with the selection, below it, else above, else over its lower part, inside
// the visible area with 8 of margin. Without a selection, 20 in from the bottom-right corner of
// the visible area under the pointer.
QPointF place(const std::optional<QRectF>& selection, const QSizeF& panel, const QList<Screen>& screens,
    const QRectF& visibleUnderMouse);
// The top of a panel of height `height` whose top edge is anchored at `anchorTop`: it grows
// downward until its bottom is 8 above the visible bottom, then moves up.
double resizedTop(double anchorTop, double height, const std::optional<QRectF>& visible);

} // namespace ResultPanelGeometry
