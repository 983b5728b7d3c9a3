#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

// What lies under the shot on the canvas, drawn only over the dirty rectangle: the backdrop with
// its pattern (a dot grid in dark appearance, a checkerboard in light), the soft shadow under the
// image and the grey checkerboard that shows a transparent shot's see-through pixels.
namespace CanvasBackdrop {

void drawPattern(
    QPainter& painter, const QRectF& dirty, bool dark, const QColor& backdrop, const QColor& pattern);
// A Gaussian-edged shadow of `image` moved down by `offsetY` with blur radius `blur` (points),
// then `image` filled with `fill`.
void drawImageShadow(QPainter& painter, const QRectF& image, double offsetY, double blur,
    const QColor& shadow, const QColor& fill);
void drawTransparencyChecker(QPainter& painter, const QRectF& image, const QRectF& dirty);

} // namespace CanvasBackdrop
