/*
 * Sizes and paints a flat button in either of two styles. lookOf reduces the style variant to a
 * font and measures that sizeHint and paintEvent both use, so the text is measured and drawn
 * alike. Colours are chosen in paintEvent from the style, the hover flag and the scheme, while the
 * enter, leave and enabled-change handlers request the repaint that shows a new state.
 */
#include "KivPlus/Kit/PlusButton.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace PlusButtonLocal {

struct Look {
    QFont font;
    double padding;
    double height;
    double radius;
};

Look lookOf(const PlusButton::Style& style)
{
    if (const auto* chip = std::get_if<PlusChipStyle>(&style))
        return { PlusChipStyle::font(), chip->horizontalPadding(), chip->height, PlusChipStyle::radius };
    // Relies on the variant having just two alternatives: a third would make std::get throw here
    // and in paintEvent.
    const auto& header = std::get<PlusHeaderButtonStyle>(style);
    return { PlusHeaderButtonStyle::font(), header.horizontalPadding(), PlusHeaderButtonStyle::height,
        PlusHeaderButtonStyle::radius };
}

} // namespace PlusButtonLocal

PlusButton::PlusButton(const QString& title, Style style, QWidget* parent)
    : QAbstractButton(parent)
    , buttonStyle(style)
{
    setText(title);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

double PlusButton::drawnOpacity() const
{
    // Serves both styles, since the header style's own opacity forwards to the chip's.
    return PlusChipStyle::opacity(isEnabled(), isDown());
}

QSize PlusButton::sizeHint() const
{
    const PlusButtonLocal::Look look = PlusButtonLocal::lookOf(buttonStyle);
    const double width = QFontMetricsF(look.font).horizontalAdvance(text()) + 2 * look.padding;
    return { static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(look.height)) };
}

void PlusButton::paintEvent(QPaintEvent*)
{
    const PlusButtonLocal::Look look = PlusButtonLocal::lookOf(buttonStyle);
    const Appearance::Scheme scheme = Appearance::schemeFor(this);
    // The hover flag can stay set while the button is disabled under the pointer, so the enabled
    // state is checked as well; a disabled button keeps its resting fill.
    const bool hovered = hover && isEnabled();
    // The outline stays transparent for chips, and the alpha test further down then skips the
    // stroke.
    QColor fill, outline(Qt::transparent), label;
    if (const auto* chip = std::get_if<PlusChipStyle>(&buttonStyle)) {
        fill = chip->fill(hovered, scheme);
        label = chip->labelColor(scheme);
    } else {
        const auto& header = std::get<PlusHeaderButtonStyle>(buttonStyle);
        fill = header.fill(hovered, scheme);
        outline = header.outline(scheme);
        label = header.labelColor(scheme);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(drawnOpacity());
    // The half-unit inset centres the 1-wide stroke inside the widget, so its outer half is not
    // clipped.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, look.radius, look.radius);
    painter.fillPath(shape, fill);
    if (outline.alpha() > 0) {
        painter.setPen(QPen(outline, 1));
        painter.drawPath(shape);
    }
    painter.setPen(label);
    painter.setFont(look.font);
    // Takes effect when the button is narrower than its size hint; the same padding is subtracted
    // here as is added there.
    const QString shown
        = QFontMetricsF(look.font).elidedText(text(), Qt::ElideRight, width() - 2 * look.padding);
    painter.drawText(QRectF(rect()).adjusted(look.padding, 0, -look.padding, 0),
        Qt::AlignCenter | Qt::TextSingleLine, shown);
}

void PlusButton::enterEvent(QEnterEvent* event)
{
    hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PlusButton::leaveEvent(QEvent* event)
{
    hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PlusButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}
