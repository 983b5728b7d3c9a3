/*
 * Draws the slider and turns left-button presses and drags into stepped values. Both mouse
 * handlers go through `track`, which asks PanelSliderMath::report for a new value, stores it and
 * then calls `onChange`. `setValue` never calls `onChange`, so the callback may set the value
 * again without starting a loop.
 */
#include "KivEditor/EditorChrome/PanelSlider.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

PanelSlider::PanelSlider(PanelSliderMath::Range range, QWidget* parent)
    : QWidget(parent)
    , limits(range)
    , current(range.lower)
{
    setFixedHeight(24);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void PanelSlider::setValue(double value)
{
    if (value == current)
        return;
    current = value;
    update();
}

// The value is left as it is, even outside the new range; it is then drawn at the nearer end,
// because the fraction is clamped.
void PanelSlider::setRange(PanelSliderMath::Range range)
{
    limits = range;
    update();
}

QPointF PanelSlider::knobCentre() const
{
    return QPointF(
        PanelSliderMath::knobCentre(width(), PanelSliderMath::fraction(current, limits)), height() / 2.0);
}

void PanelSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double y = height() / 2.0;
    const double f = PanelSliderMath::fraction(current, limits);
    QPainterPath trackShape;
    trackShape.addRoundedRect(QRectF(0, y - 2, w, 4), 2, 2);
    p.fillPath(trackShape, Ed::line().resolve(this));
    QPainterPath filled;
    // The fill ends at the true fraction, while the knob stays 7 inside the ends. On a width of
    // 160, fraction 0 gives no fill and a knob at 7; fraction 1 gives 160 and 153.
    filled.addRoundedRect(QRectF(0, y - 2, std::max(0.0, w * f), 4), 2, 2);
    p.fillPath(filled, Theme::accent());
    const QPointF knob = knobCentre();
    p.setPen(Qt::NoPen);
    // A faint shadow, slightly larger and lower than the knob. It is drawn first, so only its rim
    // shows.
    p.setBrush(QColor(0, 0, 0, 64));
    p.drawEllipse(knob + QPointF(0, 0.5), 7.5, 7.5);
    p.setBrush(Qt::white);
    p.drawEllipse(knob, 7, 7);
}

void PanelSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        track(event->position().x());
}

void PanelSlider::mouseMoveEvent(QMouseEvent* event)
{
    // A move event has no single causing button, so the set of held buttons is tested instead.
    if (event->buttons() & Qt::LeftButton)
        track(event->position().x());
}

void PanelSlider::track(double x)
{
    const std::optional<double> next = PanelSliderMath::report(x, width(), current, limits);
    if (!next)
        return;
    // Shown at once, so the next move compares with this step even before the caller answers.
    setValue(*next);
    if (onChange)
        onChange(*next);
}
