#include "KivKit/UI/KivToggle.h"

#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/KitText.h"
#include "KivKit/UI/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr double trackWidth = 40;
constexpr double trackHeight = 24;
constexpr double knobSide = 20;
constexpr double labelGap = 8;

QFont toggleLabelFont()
{
    return Theme::nsFont(Theme::TextStyle::body);
}

} // namespace

KivToggle::KivToggle(const QString& label, bool on, QWidget* parent)
    : QAbstractButton(parent)
    , animation(new QVariantAnimation(this))
{
    setText(label);
    setCheckable(true);
    setChecked(on);
    setFocusPolicy(Qt::NoFocus);
    animation->setDuration(120);
    animation->setEasingCurve(QEasingCurve::OutQuad);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        knob = value.toDouble();
        update();
    });
    connect(this, &QAbstractButton::toggled, this, &KivToggle::slide);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

double KivToggle::knobPosition() const
{
    // At rest the state decides: a change made under a signal blocker never started a slide.
    if (animation->state() == QAbstractAnimation::Running)
        return knob;
    return isChecked() ? 1.0 : 0.0;
}

void KivToggle::checkStateSet()
{
    // Runs for every change of the state, signals blocked or not: a slide towards the other end
    // stops, so the knob rests where the state is.
    const double target = isChecked() ? 1.0 : 0.0;
    if (animation->state() == QAbstractAnimation::Running && animation->endValue().toDouble() != target)
        animation->stop();
    update();
}

void KivToggle::slide(bool on)
{
    // From where the knob is drawn now: mid-slide, or at the end of the state it leaves.
    const double from = animation->state() == QAbstractAnimation::Running ? knob : (on ? 0.0 : 1.0);
    animation->stop();
    knob = from;
    animation->setStartValue(from);
    animation->setEndValue(on ? 1.0 : 0.0);
    animation->start();
}

QColor KivToggle::trackColor(bool on)
{
    return on ? Theme::accent() : Theme::colorFromHex(0xC9D0E0);
}

QRectF KivToggle::switchRect() const
{
    return { width() - trackWidth, (height() - trackHeight) / 2.0, trackWidth, trackHeight };
}

QSize KivToggle::sizeHint() const
{
    const double labelWidth = KitText::singleLineWidth(text(), toggleLabelFont());
    const double labelHeight = std::ceil(QFontMetricsF(toggleLabelFont()).height());
    return { static_cast<int>(labelWidth + labelGap + trackWidth),
        static_cast<int>(std::max(trackHeight, labelHeight)) };
}

bool KivToggle::hitButton(const QPoint& pos) const
{
    return switchRect().contains(pos);
}

void KivToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(toggleLabelFont());
    painter.setPen(Appearance::isDark(this) ? Theme::snow() : Theme::ink());
    const QRectF track = switchRect();
    painter.drawText(QRectF(0, 0, track.left() - labelGap, height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());

    QPainterPath capsule;
    capsule.addRoundedRect(track, trackHeight / 2, trackHeight / 2);
    painter.fillPath(capsule, trackColor(isChecked()));

    const double x = track.left() + 2 + knobPosition() * (trackWidth - knobSide - 4);
    const QRectF knobBox(x, track.top() + 2, knobSide, knobSide);
    // A soft shadow one pixel down, then the white knob.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 26));
    painter.drawEllipse(knobBox.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setBrush(QColor(0, 0, 0, 51));
    painter.drawEllipse(knobBox.translated(0, 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobBox);
}
