#pragma once

#include "KivPlus/Beautify/BeautifySettings.h"

#include <QImage>
#include <QPointF>

#include <optional>

// Puts a shot on a larger canvas: the background, padding around the shot, an aspect ratio that
// only ever grows the canvas, rounded corners and a drop shadow. Pure computation over its
// arguments; any thread.
class BeautifyRenderer {
public:
    // All in pixels; the shot's top-left corner is measured from the canvas's.
    struct Layout {
        int canvasWidth = 0;
        int canvasHeight = 0;
        int imageX = 0;
        int imageY = 0;
        int imageWidth = 0;
        int imageHeight = 0;

        bool operator==(const Layout&) const = default;
    };

    struct Result {
        QImage image;
        // Where the shot's top-left corner lies in the image.
        QPointF offset;
    };

    // Canvas sides are capped at this many points (× the scale in pixels); the shot keeps its size.
    static constexpr double maxCanvasSide = 6000;

    static Layout layout(const BeautifySettings& settings, int width, int height, double scale);
    // The decorated image, or none when its bitmap cannot be made. `hasAlpha` shots get background
    // and padding but neither corners nor shadow.
    static std::optional<Result> render(
        const QImage& image, bool hasAlpha, const BeautifySettings& settings, double scale);

    // The shadow of a level (clamped to 0…3): blur radius in points and black's alpha.
    static double shadowBlur(int level);
    static double shadowAlpha(int level);
};
