#pragma once

#include <QPainter>
#include <QRectF>

#include <functional>

// A drop shadow in device pixels, whatever the painter's transform.
struct ShadowStyle {
    double offsetY = 0; // downward
    double blur = 0; // blur radius; the Gaussian's deviation is half of it
    double alpha = 0; // of the black shadow under fully opaque content
};

// Draws content with a drop shadow: `paint` draws into an offscreen layer set up like the
// target painter (same transform, antialiasing, pen and brush reset), the layer's alpha is blurred,
// shifted and tinted black under it, and both are composited onto the target. Everything painted
// through one layer casts one shadow, so overlapping parts (an outline and its stroke) never
// darken each other's shadow. `bounds` (in the painter's coordinates) must hold all the content.
class ShadowLayer {
public:
    static void draw(QPainter& target, const QRectF& bounds, const ShadowStyle& style,
        const std::function<void(QPainter&)>& paint);

    // How far (in device pixels) the blur of deviation `sigma` spreads a shadow.
    static int extent(double sigma);
};
