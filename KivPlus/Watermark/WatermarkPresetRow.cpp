/*
 * Paints a two-line list row by hand: show() stores the texts and flags and asks for a repaint,
 * and paintEvent() draws from those stored values alone. The paddings and fonts in sizeHint() and
 * paintEvent() have to agree, or the texts no longer fit the fixed height. The context menu only
 * emits signals; the row itself renames and deletes nothing.
 */
#include "KivPlus/Watermark/WatermarkPresetRow.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace WatermarkPresetRowLocal {

QFont nameFont()
{
    return Theme::ui(13, Theme::Weight::semibold);
}

QFont summaryFont()
{
    return Theme::ui(12, Theme::Weight::regular);
}

} // namespace WatermarkPresetRowLocal

WatermarkPresetRow::WatermarkPresetRow(const QString& id, QWidget* parent)
    : QAbstractButton(parent)
    , presetID(id)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Measured once, at construction: show() need not measure again, because both texts are elided
    // to one line each.
    setFixedHeight(sizeHint().height());
}

// The name hides QWidget::show(), so making a row visible through this type takes setVisible(true)
// or a qualified call.
void WatermarkPresetRow::show(const QString& name, const QString& summary, bool isActive, bool canDelete)
{
    nameText = name;
    summaryText = summary;
    active = isActive;
    deletable = canDelete;
    setAccessibleName(name);
    update();
}

QSize WatermarkPresetRow::sizeHint() const
{
    using namespace WatermarkPresetRowLocal;
    // Rounded up so that fractional metrics do not cut the last line: line heights of 15.5 and
    // 14.25 add up to 45.75 and give 46.
    const double height
        = 7 + QFontMetricsF(nameFont()).height() + 2 + QFontMetricsF(summaryFont()).height() + 7;
    return { 200, static_cast<int>(std::ceil(height)) };
}

void WatermarkPresetRow::paintEvent(QPaintEvent*)
{
    using namespace WatermarkPresetRowLocal;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset keeps the whole one-pixel outline inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    if (active) {
        QColor tint = Theme::accent();
        tint.setAlphaF(0.12f);
        painter.fillPath(shape, tint);
    }
    painter.setPen(QPen(active ? Theme::accent() : Ed::line().resolve(this), 1));
    painter.drawPath(shape);
    const double room = width() - 10 - 10 - 4;
    const QFontMetricsF nameMetrics(nameFont()), summaryMetrics(summaryFont());
    painter.setFont(nameFont());
    painter.setPen(Ed::text().resolve(this));
    painter.drawText(QRectF(10, 7, room, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        nameMetrics.elidedText(nameText, Qt::ElideRight, room));
    painter.setFont(summaryFont());
    painter.setPen(Ed::textMuted().resolve(this));
    painter.drawText(QRectF(10, 7 + nameMetrics.height() + 2, room, summaryMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, summaryMetrics.elidedText(summaryText, Qt::ElideRight, room));
}

void WatermarkPresetRow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* rename = menu.addAction(Lang::pick(QStringLiteral("Rename…"), QStringLiteral("Đổi tên…")));
    QAction* remove
        = menu.addAction(Lang::pick(QStringLiteral("Delete preset"), QStringLiteral("Xoá preset")));
    remove->setEnabled(deletable);
    connect(rename, &QAction::triggered, this, &WatermarkPresetRow::renameRequested);
    connect(remove, &QAction::triggered, this, &WatermarkPresetRow::deleteRequested);
    // exec() runs its own event loop, so the signals go out before this handler returns.
    menu.exec(event->globalPos());
}
