/*
 * Paints a text label on a rounded fill. The kind, the palette and the hover flag choose the
 * colours, while the enabled and pressed states change just the opacity. The size hint and the
 * painting share one font and the same side padding, so a button at its hinted width shows the
 * whole label.
 */
#include "KivKit/UI/KivButton.h"

#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/KitText.h"
#include "KivKit/UI/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

QFont labelFont()
{
    return Theme::nsUIFont(13, Theme::Weight::semibold);
}

} // namespace

KivButton::KivButton(
    const QString& text, KivButtonKind kind, std::optional<bool> dark, double height, QWidget* parent)
    : QAbstractButton(parent)
    , buttonKind(kind)
    , dark(dark)
    , buttonHeight(height)
{
    setText(text);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

bool KivButton::usesDarkPalette() const
{
    return dark.value_or(Appearance::isDark(this));
}

double KivButton::drawOpacity() const
{
    // Checked first, so a disabled button is drawn at 0.45 even while it is down.
    if (!isEnabled())
        return 0.45;
    return isDown() ? 0.85 : 1.0;
}

// `dark` matters for the secondary kind alone. Danger and lime show the pointer by letting a tenth
// of the background through.
KivButton::Colors KivButton::colors(KivButtonKind kind, bool dark, bool hovered)
{
    const QColor clear(Qt::transparent);
    switch (kind) {
    case KivButtonKind::primary:
        return { Theme::ink(), hovered ? Theme::accentDeep() : Theme::accent(), clear };
    case KivButtonKind::secondary:
        if (dark)
            return { Theme::snow(), hovered ? Theme::colorFromHex(0x323B63) : Theme::steel(), clear };
        return { Theme::ink(), hovered ? Theme::mist() : QColor(Qt::white), Theme::cloud() };
    case KivButtonKind::danger:
        return { QColor(Qt::white), hovered ? withAlpha(Theme::red(), 0.9) : Theme::red(), clear };
    case KivButtonKind::lime:
        return { Theme::ink(), hovered ? withAlpha(Theme::lime(), 0.9) : Theme::lime(), clear };
    }
    return {};
}

QSize KivButton::sizeHint() const
{
    // 24 is the 12 pixels kept free on each side when painting: a label 60.2 wide gives 61 + 24 =
    // 85.
    const double width = KitText::singleLineWidth(text(), labelFont()) + 24;
    return { static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(buttonHeight)) };
}

void KivButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(drawOpacity());
    const Colors c = colors(buttonKind, usesDarkPalette(), hovered);
    // Half a pixel inward puts the middle of the 1-pixel border on pixel centres, so it stays
    // sharp and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, Theme::Radius::medium, Theme::Radius::medium);
    painter.fillPath(shape, c.fill);
    if (c.border.alpha() > 0)
        painter.strokePath(shape, QPen(c.border, 1));
    painter.setFont(labelFont());
    painter.setPen(c.foreground);
    const QRectF textBox = QRectF(rect()).adjusted(12, 0, -12, 0);
    // The extra pixel keeps rounding in the whole-number font metrics from shortening a label that
    // fits: a box 61 wide allows 62.
    const QString shown
        = painter.fontMetrics().elidedText(text(), Qt::ElideRight, static_cast<int>(textBox.width()) + 1);
    painter.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

void KivButton::enterEvent(QEnterEvent* event)
{
    hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void KivButton::leaveEvent(QEvent* event)
{
    hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
