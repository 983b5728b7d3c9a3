#include "KivPlus/Kit/PlusSwitch.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

PlusSwitch::PlusSwitch(std::optional<QString> label, QWidget* parent)
    : QAbstractButton(parent)
    , animation(new QVariantAnimation(this))
{
    setCheckable(true);
    setAccessibleName(label.value_or(QString()));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(36, 22);
    animation->setDuration(120);
    animation->setEasingCurve(QEasingCurve::OutQuad);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        knob = value.toDouble();
        update();
    });
}

void PlusSwitch::slideTo(bool on, bool animated)
{
    const double target = on ? 16 : 2;
    animation->stop();
    if (!animated || !isVisible()) {
        knob = target;
        update();
        return;
    }
    animation->setStartValue(knob);
    animation->setEndValue(target);
    animation->start();
}

void PlusSwitch::checkStateSet()
{
    // A value set from outside (the model followed elsewhere) shows at once.
    slideTo(isChecked(), false);
}

void PlusSwitch::nextCheckState()
{
    QAbstractButton::nextCheckState();
    slideTo(isChecked(), true);
}

void PlusSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    const QRectF capsule(0, 0, 36, 22);
    QPainterPath track;
    track.addRoundedRect(capsule, 11, 11);
    // Where the knob stands decides the colour, so that a slide and a quiet set both read right.
    const bool onSide = knob > 9;
    painter.fillPath(track, onSide ? Theme::accent() : Ed::lineStrong().resolve(this));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(knob, 2, 18, 18));
}
