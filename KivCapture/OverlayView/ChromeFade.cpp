/*
 * Holds one opacity and calls onChange after each new value. set jumps when the duration is zero
 * or less, and otherwise eases from the present value, so a fade reversed halfway does not jump.
 */
#include "KivCapture/OverlayView/ChromeFade.h"

ChromeFade::ChromeFade(double initial, std::function<void()> changed, QObject* parent)
    : QObject(parent)
    , current(initial)
    , onChange(std::move(changed))
{
    animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        current = value.toDouble();
        onChange();
    });
}

void ChromeFade::set(double target, int milliseconds)
{
    // Stopped even when current equals target, or the running fade would carry it away.
    animation.stop();
    if (milliseconds <= 0 || current == target) {
        if (current != target) {
            current = target;
            onChange();
        }
        return;
    }
    animation.setStartValue(current);
    animation.setEndValue(target);
    animation.setDuration(milliseconds);
    animation.start();
}
