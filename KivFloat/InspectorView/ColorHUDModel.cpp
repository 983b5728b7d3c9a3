/*
 * Stores new readout values and then emits changed(), so directly connected slots already read the
 * complete new state.
 */
#include "KivFloat/InspectorView/ColorHUDModel.h"

void ColorHUDModel::setPick(const RGBColor& color, std::optional<QImage> loupe, const QPointF& point, double scale)
{
    pickedColor = color;
    loupeImage = std::move(loupe);
    pickedPoint = point;
    pixelsPerPoint = scale;
    emit changed();
}

void ColorHUDModel::setTextColor(const RGBColor& color)
{
    judgedText = color;
    emit changed();
}

void ColorHUDModel::setShowLoupe(bool show)
{
    // Setting the same value again emits nothing, which spares listeners a needless update.
    if (loupeShown == show)
        return;
    loupeShown = show;
    emit changed();
}
