/*
 * Draws a gradient preset as a rounded button whose outline shows its state. The accent colour
 * marks the chosen swatch; otherwise ringColor picks the outline by comparing the gradient with
 * the panel behind it. The button does not choose itself on a click: its owner calls setChosen.
 */
#include "KivPlus/Beautify/GradientSwatch.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

GradientSwatch::GradientSwatch(const GradientPreset& preset, QWidget* parent)
    : QAbstractButton(parent)
    , gradient(preset)
{
    setFixedHeight(36);
    setMinimumWidth(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setToolTip(Lang::pick(QStringLiteral("Gradient %1"), QStringLiteral("Chuyển màu %1")).arg(preset.id + 1));
}

void GradientSwatch::setChosen(bool value)
{
    if (chosen == value)
        return;
    chosen = value;
    update();
}

QColor GradientSwatch::ringColor(
    const GradientPreset& preset, const QColor& ground, const QColor& line, const QColor& strong)
{
    // A gradient close to the panel's own ground (the night one on a dark panel) would only show
    // by a faint hairline: it gets a ring that stands out.
    double sum = 0;
    for (const QColor& c : preset.colors)
        sum += c.lightnessF();
    // The plain mean of the colour stops, wherever they lie; no stops count as black. A mean of
    // 0.15 on a ground of 0.1 differs by 0.05 and gets the strong ring, while 0.5 gets the plain
    // line.
    const double mean = preset.colors.isEmpty() ? 0 : sum / preset.colors.size();
    return std::abs(mean - ground.lightnessF()) < 0.2 ? strong : line;
}

void GradientSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double line = chosen ? 2 : 1;
    // Inset by half the pen's width, so the thicker chosen outline also stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, 7, 7);
    painter.fillPath(shape, gradient.linearGradient(box));
    painter.setPen(QPen(chosen ? Theme::accent()
                               : ringColor(gradient, Ed::surface().resolve(this), Ed::line().resolve(this),
                                   Ed::textMuted().resolve(this)),
        line));
    painter.drawPath(shape);
}
