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

// Draws content with a drop shadow under it. `paint` first draws the content's coverage into an
// offscreen mask (at a reduced resolution when the blur is wide enough to hide it), whose blur is
// shifted, tinted black and composited onto the target; then `paint` draws the content itself on
// the target. Everything painted in one call casts one shadow, so overlapping parts (an outline
// and its stroke) never darken each other's shadow. `bounds` (in the painter's coordinates) must
// hold all the content; any thread, any transform.
class ShadowLayer {
public:
    static void draw(QPainter& target, const QRectF& bounds, const ShadowStyle& style,
        const std::function<void(QPainter&)>& paint);

    // How far (in pixels) a blur of deviation `sigma` spreads a shadow.
    static int extent(double sigma);
};
