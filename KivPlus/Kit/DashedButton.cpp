/*
 * Draws a push button as centred text in a dashed rounded frame. QAbstractButton supplies the
 * press and click handling, and the frame comes from DashedOutline's static painter, so no child
 * widget is involved.
 */
#include "KivPlus/Kit/DashedButton.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/Kit/DashedOutline.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

DashedButton::DashedButton(const QString& title, double height, double radius, QWidget* parent)
    : QAbstractButton(parent)
    , radius(radius)
{
    setText(title);
    setFont(Theme::ui(12, Theme::Weight::medium));
    setFixedHeight(static_cast<int>(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QSize DashedButton::sizeHint() const
{
    // The 24 leaves 12 on each side of the text: a label 80.3 wide gives 81 + 24 = 105.
    return { static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 24, height() };
}

void DashedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (isDown())
        painter.setOpacity(0.85);
    DashedOutline::paint(painter, rect(), radius, Ed::lineStrong().resolve(this));
    painter.setPen(Ed::textMuted().resolve(this));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}
