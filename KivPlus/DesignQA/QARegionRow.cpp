/*
 * Paints one region as a row of fixed height and passes a left click on to a callback. The row
 * changes nothing by itself: its region, scale and selected state are set at construction, and a
 * new state needs a new row. Painting goes from the frame to the numbered badge, then the size at
 * the right edge, and last the caption in the width that is left.
 */
#include "KivPlus/DesignQA/QARegionRow.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

QARegionRow::QARegionRow(const QAEngine::Region& shown, double pixelsPerPoint, bool selected, QWidget* parent,
    std::function<void()> onClick)
    : QWidget(parent)
    , region(shown)
    , scale(pixelsPerPoint)
    , on(selected)
    , toggle(std::move(onClick))
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(30);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// A width of 45 pixels at scale 2 is 22.5 points and reads 22.
QString QARegionRow::sizeText(const QRectF& rect, double scale)
{
    return QString::number(static_cast<int>(rect.width() / scale)) + QStringLiteral("×")
        + QString::number(static_cast<int>(rect.height() / scale));
}

QSize QARegionRow::sizeHint() const
{
    return { 270, 30 };
}

void QARegionRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel, so the one-pixel outline falls on whole pixels instead of blurring
    // across two.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, 7, 7);
    if (on) {
        QColor fill = Theme::accent();
        fill.setAlphaF(0.12f);
        painter.fillPath(shape, fill);
    }
    painter.setPen(QPen(on ? Theme::accent() : Ed::line().resolve(this), 1));
    painter.drawPath(shape);
    const QRectF badge(8, (height() - 18) / 2.0, 18, 18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::nsMarkRed());
    painter.drawEllipse(badge);
    painter.setFont(Theme::nsUIFont(11, Theme::Weight::bold));
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, QString::number(region.id));
    const QFont sizeFont = Theme::nsMonoFont(11, Theme::Weight::medium);
    const QString size = sizeText(region.rect, scale);
    // Measured before the caption is drawn, because the caption's width depends on it.
    const double sizeWidth = QFontMetricsF(sizeFont).horizontalAdvance(size);
    painter.setFont(sizeFont);
    painter.setPen(Ed::textMuted().resolve(this));
    painter.drawText(
        QRectF(width() - 8 - sizeWidth, 0, sizeWidth, height()), Qt::AlignVCenter | Qt::AlignRight, size);
    painter.setFont(Theme::nsMonoFont(12, Theme::Weight::medium));
    // `dx` is present only for displaced content, so this colour separates moved from different.
    painter.setPen((region.dx ? Ed::warning() : Ed::text()).resolve(this));
    // The text starts 8 after the badge and ends 4 before the size text.
    painter.drawText(QRectF(badge.right() + 8, 0, width() - badge.right() - 20 - sizeWidth, height()),
        Qt::AlignVCenter | Qt::AlignLeft, region.caption());
}

void QARegionRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the row cancels the click, and an empty callback is ignored.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && toggle)
        toggle();
}
