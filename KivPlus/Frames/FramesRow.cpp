/*
 * Paints one selectable row of the frames panel in either of two styles. The kind is fixed at
 * construction and sets the height and the painting path, while the chosen and detected flags are
 * set from outside and only trigger a repaint. A click does not change the highlight by itself;
 * the owner has to call setChosen().
 */
#include "KivPlus/Frames/FramesRow.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/Kit/PlusColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

FramesRow::FramesRow(Kind rowKind, const QString& title, QWidget* parent)
    : QAbstractButton(parent)
    , kind(rowKind)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kind == Kind::device ? 30 : 28);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FramesRow::setChosen(bool value)
{
    chosen = value;
    update();
}

void FramesRow::setDetected(bool value)
{
    detected = value;
    update();
}

QSize FramesRow::sizeHint() const
{
    // The height is the one fixed in the constructor; the width is a preference, as the row
    // expands sideways.
    return { 240, height() };
}

void FramesRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-point inset puts the one-point outline on whole pixels and keeps it inside the
    // widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    const QRectF inner = QRectF(rect()).adjusted(10, 0, -10, 0);
    // Size rows end here: they get a fill when chosen, but no outline and no badge, so the
    // detected flag has no effect on them.
    if (kind == Kind::size) {
        if (chosen)
            painter.fillPath(shape, Ed::line().resolve(this));
        painter.setFont(Theme::nsMonoFont(12, chosen ? Theme::Weight::semibold : Theme::Weight::regular));
        painter.setPen((chosen ? Ed::text() : Ed::textMuted()).resolve(this));
        painter.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, text());
        return;
    }
    if (chosen) {
        QColor fill = Theme::accent();
        fill.setAlphaF(0.12f);
        painter.fillPath(shape, fill);
    }
    painter.setPen(QPen(chosen ? Theme::accent() : Ed::line().resolve(this), 1));
    painter.drawPath(shape);
    // Stays 0 without a badge, which leaves the title the full width.
    double badgeWidth = 0;
    if (detected) {
        const QString badge = Lang::pick(QStringLiteral("detected"), QStringLiteral("tự nhận"));
        const QFont font = Theme::nsUIFont(11, Theme::Weight::semibold);
        // The extra 4 points keep the title off the badge.
        badgeWidth = QFontMetricsF(font).horizontalAdvance(badge) + 4;
        painter.setFont(font);
        painter.setPen(PlusColors::limeText().resolve(this));
        painter.drawText(inner, Qt::AlignVCenter | Qt::AlignRight, badge);
    }
    painter.setFont(Theme::nsUIFont(13, chosen ? Theme::Weight::semibold : Theme::Weight::regular));
    painter.setPen(Ed::text().resolve(this));
    // The title is shortened to what the badge leaves: in a row 240 wide with a badgeWidth of 54,
    // that is 220 - 54 = 166.
    painter.drawText(inner.adjusted(0, 0, -badgeWidth, 0), Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetricsF(painter.font()).elidedText(text(), Qt::ElideRight, inner.width() - badgeWidth));
}
