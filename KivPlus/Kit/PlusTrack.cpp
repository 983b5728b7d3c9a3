#include "KivPlus/Kit/PlusTrack.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/Kit/PlusLabel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

PlusTrack::PlusTrack(
    const QString& title, double value, double lower, double upper, double step, QWidget* parent)
    : QWidget(parent)
    , caption(new PlusLabel(title, Theme::ui(13, Theme::Weight::regular), Ed::textMuted(), this))
    , current(value)
    , lower(lower)
    , upper(upper)
    , step(step)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(5);
    stack->addWidget(caption);
    stack->addSpacing(static_cast<int>(trackHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double PlusTrack::fraction(double value, double lower, double upper)
{
    const double span = std::max(upper - lower, 0.0001);
    return std::clamp((value - lower) / span, 0.0, 1.0);
}

double PlusTrack::valueAt(double x, double width, double lower, double upper, double step)
{
    const double w = width < 1 ? 1 : width;
    const double t = std::clamp(x / w, 0.0, 1.0);
    double v = lower + (upper - lower) * t;
    if (step > 0)
        v = std::round(v / step) * step;
    return std::min(std::max(v, lower), upper);
}

void PlusTrack::setValue(double value)
{
    if (current == value)
        return;
    current = value;
    update();
}

void PlusTrack::setTitle(const QString& title)
{
    caption->setText(title);
}

QString PlusTrack::title() const
{
    return caption->text();
}

QRectF PlusTrack::trackRect() const
{
    return { 0, height() - trackHeight, double(width()), trackHeight };
}

void PlusTrack::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF strip = trackRect();
    const double grooveTop = strip.center().y() - 2;
    QPainterPath groove;
    groove.addRoundedRect(QRectF(strip.left(), grooveTop, strip.width(), 4), 2, 2);
    painter.fillPath(groove, Ed::line().resolve(this));
    const double filled = fraction(current, lower, upper) * strip.width();
    if (filled > 0) {
        QPainterPath fill;
        fill.addRoundedRect(QRectF(strip.left(), grooveTop, filled, 4), 2, 2);
        painter.fillPath(fill, Theme::accent());
    }
    const QRectF knob(strip.left() + filled - 7, strip.top(), 14, 14);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob.adjusted(0.25, 0.25, -0.25, -0.25));
}

void PlusTrack::press(double x)
{
    const double value = valueAt(x, width(), lower, upper, step);
    current = value;
    update();
    emit valueChanged(value);
}

void PlusTrack::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !trackRect().contains(event->position()))
        return QWidget::mousePressEvent(event);
    dragging = true;
    press(event->position().x());
}

void PlusTrack::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging)
        press(event->position().x());
}

void PlusTrack::mouseReleaseEvent(QMouseEvent*)
{
    dragging = false;
}
