/*
 * Keeps the selected and hovered flags and hands them to the look's colour functions on each
 * paint. A flag change therefore only has to request a repaint; no colour is stored here.
 */
#include "KivEditor/EditorChrome/ChromeSquareButton.h"

#include <QPainter>
#include <QPainterPath>

ChromeSquareButton::ChromeSquareButton(SVGIcon buttonIcon, Look buttonLook, QWidget* parent)
    : QAbstractButton(parent)
    , icon(std::move(buttonIcon))
    , look(std::move(buttonLook))
{
    setFixedSize(look.side, look.side);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void ChromeSquareButton::setSelected(bool selected)
{
    if (state.selected == selected)
        return;
    state.selected = selected;
    update();
}

void ChromeSquareButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), look.radius, look.radius);
    // Fill and stroke may be left empty, and a fill function may also return an invalid or
    // transparent colour to paint nothing. iconColor is called unchecked, so a look must supply
    // it.
    const QColor fill = look.fill ? look.fill(this, state) : QColor();
    if (fill.isValid() && fill.alpha() > 0)
        painter.fillPath(shape, fill);
    if (look.stroke)
        painter.strokePath(shape, QPen(look.stroke(this), 1));
    // The icon keeps its own size, centred; an 18-px icon in a 36-px button starts at 9.
    const double side = icon.size;
    icon.paint(painter, QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side),
        look.iconColor(this, state));
}

void ChromeSquareButton::enterEvent(QEnterEvent* event)
{
    state.hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ChromeSquareButton::leaveEvent(QEvent* event)
{
    state.hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
