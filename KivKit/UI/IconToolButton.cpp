/*
 * Draws a square icon over an optional rounded fill and runs a callback on each click. The
 * selected flag, the hover flag and the palette choice feed one colour rule at every paint, and a
 * change of either flag asks for a repaint. A click leaves the selected flag alone; the owner
 * changes it through setSelected.
 */
#include "KivKit/UI/IconToolButton.h"

#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/KivTip.h"
#include "KivKit/UI/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

IconToolButton::IconToolButton(bool selected, const QString& help, double size, std::optional<bool> dark,
    std::function<void()> action, SVGIcon icon, QWidget* parent)
    : QAbstractButton(parent)
    , selected(selected)
    , helpText(help)
    , side(size)
    , dark(dark)
    , svgIcon(std::move(icon))
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
    // An empty std::function throws when called, so without an action nothing is connected.
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    KivTip::attach(this, help);
}

void IconToolButton::setSelected(bool value)
{
    if (selected == value)
        return;
    selected = value;
    update();
}

bool IconToolButton::usesDarkPalette() const
{
    // A stored false is a fixed light palette; only an unset value follows the appearance.
    return dark.value_or(Appearance::isDark(this));
}

std::pair<QColor, QColor> IconToolButton::colors(bool selected, bool dark, bool hovered)
{
    // Selection comes first: a selected button looks the same in both palettes and under the
    // pointer.
    if (selected)
        return { Theme::ink(), Theme::accent() };
    const QColor icon = dark ? Theme::snow() : Theme::colorFromHex(0x1D2333);
    if (hovered)
        return { icon, dark ? Theme::steel() : Theme::colorFromHex(0xE3E6EB) };
    return { icon, QColor(Qt::transparent) };
}

QSize IconToolButton::sizeHint() const
{
    // Rounds up so that a fractional side is not cut: 27.5 gives 28.
    const int s = static_cast<int>(std::ceil(side));
    return { s, s };
}

void IconToolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto [icon, fill] = colors(selected, usesDarkPalette(), hovered);
    if (fill.alpha() > 0) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), Theme::Radius::medium, Theme::Radius::medium);
        painter.fillPath(shape, fill);
    }
    svgIcon.paint(painter, QRectF(rect()), icon);
}

void IconToolButton::enterEvent(QEnterEvent* event)
{
    hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconToolButton::leaveEvent(QEvent* event)
{
    hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
