/*
 * Draws a short text centred on a rounded ground. Measuring and painting use the same font helper,
 * so the size hint fits what is drawn.
 */
#include "KivKit/UI/KbdChip.h"

#include "KivKit/UI/KitText.h"
#include "KivKit/UI/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

QFont chipFont()
{
    return Theme::nsMonoFont(11, Theme::Weight::semibold);
}

} // namespace

KbdChip::KbdChip(const QString& text, bool dark, QWidget* parent)
    : QWidget(parent)
    , chipText(text)
    , dark(dark)
{
    // Without this the corners outside the rounded ground could be filled with the widget's
    // background.
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KbdChip::setText(const QString& text)
{
    chipText = text;
    // The hint depends on the text, so a layout has to ask for it again.
    updateGeometry();
    update();
}

std::pair<QColor, QColor> KbdChip::colors() const
{
    return dark ? std::pair { Theme::snow(), Theme::steel() } : std::pair { Theme::ink(), Theme::mist() };
}

QSize KbdChip::sizeHint() const
{
    // Leaves 6 pixels on each side and 2 above and below: a text 30.4 wide and 14.2 high gives 31
    // + 12 = 43 by 15 + 4 = 19.
    const QFontMetricsF metrics(chipFont());
    return { static_cast<int>(KitText::singleLineWidth(chipText, chipFont())) + 12,
        static_cast<int>(std::ceil(metrics.height())) + 4 };
}

void KbdChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto [text, ground] = colors();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), Theme::Radius::small, Theme::Radius::small);
    painter.fillPath(shape, ground);
    painter.setFont(chipFont());
    painter.setPen(text);
    painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, chipText);
}
