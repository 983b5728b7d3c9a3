/*
 * Draws a fixed 24 by 24 "×" button that takes no keyboard focus. Entering and leaving set the
 * hover flag and schedule a repaint, and paintEvent reads the flag to choose the background and
 * ink. What a click does is left to whoever connects to it.
 */
#include "KivOCR/TextGrab/CloseButton.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

#include <QPainter>
#include <QPainterPath>

CloseButton::CloseButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFixedSize(24, 24);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(Lang::pick(QStringLiteral("Close (Esc)"), QStringLiteral("Đóng (Esc)")));
    setAccessibleName(toolTip());
}

void CloseButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At rest there is no background, only the muted sign; hovering adds the rounded ground and
    // the stronger ink.
    if (hovering) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(path, Ed::line().resolve(this));
    }
    painter.setPen((hovering ? Ed::text() : Ed::textMuted()).resolve(this));
    painter.setFont(Theme::nsUIFont(16, Theme::Weight::regular));
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("×"));
}

void CloseButton::enterEvent(QEnterEvent* event)
{
    hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CloseButton::leaveEvent(QEvent* event)
{
    hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}
