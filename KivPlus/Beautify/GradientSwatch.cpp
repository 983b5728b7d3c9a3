#include "KivPlus/Beautify/GradientSwatch.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

#include <QPainter>
#include <QPainterPath>

GradientSwatch::GradientSwatch(const GradientPreset& preset, QWidget* parent)
    : QAbstractButton(parent)
    , gradient(preset)
{
    setFixedHeight(36);
    setMinimumWidth(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Gradient %1").arg(preset.id + 1));
}

void GradientSwatch::setChosen(bool value)
{
    if (chosen == value)
        return;
    chosen = value;
    update();
}

void GradientSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double line = chosen ? 2 : 1;
    const QRectF box = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, 7, 7);
    painter.fillPath(shape, gradient.linearGradient(box));
    painter.setPen(QPen(chosen ? Theme::accent() : Ed::line().resolve(this), line));
    painter.drawPath(shape);
}
