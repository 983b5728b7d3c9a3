#pragma once

#include "KivPlus/GIF/GifStyle.h"

#include <QImage>

#include <optional>
#include <utility>
#include <vector>

// The frames of a before/after GIF and how each is drawn. Stateless; any thread.
class GifFrames {
public:
    struct Frame {
        QImage image;
        double delay = 0; // seconds
    };

    static constexpr int maxWidth = 1200;
    static constexpr double rampSeconds = 0.6;

    // Quadratic ease-in-out over 0…1.
    static double ease(double x);

    // Both images on canvases of the after image's size, at most `width` wide (never enlarged):
    // after fills its canvas, before is fitted and centred on white. None when a canvas cannot be
    // made.
    static std::optional<std::pair<QImage, QImage>> fitPair(
        const QImage& before, const QImage& after, int width = maxWidth);

    // `image` fitted and centred on white on a new canvas; null when the canvas cannot be made.
    static QImage renderOnCanvas(const QImage& image, int width, int height);

    // Transitions (`ease(k / n)` for k = 1 … n − 1) each way between the two held images; frames
    // that cannot be drawn are left out.
    static std::vector<Frame> frames(const QImage& before, const QImage& after, GifStyle style, double hold);

    // One frame `progress` of the way from before to after; null when it cannot be drawn.
    static QImage transitionFrame(const QImage& before, const QImage& after, GifStyle style, double progress);

    // How many steps a transition is cut into (one fewer frames each way); 0 for a cut.
    static int steps(GifStyle style);

    // The live preview's progress at `t` seconds into its cycle of 2 × hold (cut) or
    // 2 × hold + 1.2 s, with continuous 0.6 s ramps.
    static double previewProgress(GifStyle style, double hold, double t);
    static double cycle(GifStyle style, double hold);
};
