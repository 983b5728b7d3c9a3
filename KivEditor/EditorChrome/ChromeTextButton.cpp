/*
 * Sizes itself from its text and font, and paints background and label from its look. With a fixed
 * size policy the size hint is the width a layout gives it, so a new label has to announce new
 * geometry as well as repaint.
 */
#include "KivEditor/EditorChrome/ChromeTextButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

ChromeTextButton::ChromeTextButton(const QString& text, Look buttonLook, QWidget* parent)
    : QAbstractButton(parent)
    , look(std::move(buttonLook))
{
    setText(text);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChromeTextButton::setLabel(const QString& label)
{
    if (label == text())
        return;
    setText(label);
    updateGeometry();
    update();
}

QSize ChromeTextButton::sizeHint() const
{
    const double width = QFontMetricsF(look.font).horizontalAdvance(text());
    // Rounded up so that a fractional advance is not clipped: 40.2 px of text with a padding of 9
    // gives 59.
    return { int(std::ceil(width)) + 2 * look.sidePadding, look.height };
}

void ChromeTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the fill is optional; textColor is called unchecked and must be set.
    if (look.fill) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), look.radius, look.radius);
        painter.fillPath(path, look.fill(this));
    }
    painter.setFont(look.font);
    painter.setPen(look.textColor(this));
    painter.drawText(rect().adjusted(look.sidePadding, 0, -look.sidePadding, 0), Qt::AlignCenter, text());
}
