/*
 * Dims through one opacity effect per widget, created the first time it is needed, then switched
 * on and off together with the enabled state.
 */
#include "KivEditor/EditorChrome/ChromeDim.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace ChromeDim {

void setAvailable(QWidget* widget, bool available)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        // A widget that was never dimmed and is already enabled needs no effect.
        if (available && widget->isEnabled())
            return;
        effect = new QGraphicsOpacityEffect(widget);
        effect->setOpacity(dimmedOpacity);
        widget->setGraphicsEffect(effect);
    }
    widget->setEnabled(available);
    effect->setEnabled(!available);
}

double opacity(const QWidget* widget)
{
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect && effect->isEnabled() ? effect->opacity() : 1.0;
}

} // namespace ChromeDim
