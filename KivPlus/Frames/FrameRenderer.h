#pragma once

#include "KivPlus/Frames/DeviceGeometry.h"
#include "KivPlus/Frames/FrameSettings.h"

#include <QImage>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// Composes a store image: a gradient background, an optional headline and one device or a row of
// three holding the shots, on a canvas fitted to the devices or at a store size. Every measure
// follows the main shot's pixel size, so a preview from reduced shots has its export's layout.
// Keeps no state; any thread.
class FrameRenderer {
public:
    // The measures of one composition, worked out before anything is drawn.
    struct Layout {
        std::vector<DeviceGeometry> geometries;
        std::vector<int> shots; // index into the images, per device
        double gap = 0;
        double rowWidth = 0;
        double tallest = 0;
        QSize canvas;
        double margin = 0; // the inner margin p
        bool headline = false;
        double fontSize = 0;
        QRectF headlineBox; // the measured text box (before it is grown by 2 above and below)
        QRectF content;
        double deviceScale = 0;
        double baseline = 0;
    };

    // Nothing without images or when the bitmap cannot be made. `previewScale` applies to store
    // sizes only.
    static std::optional<QImage> compose(const QList<QImage>& images, const FrameSettings& settings,
        const std::optional<QString>& url, double previewScale = 1);

    // The composition's measures, worked out as compose() does.
    static std::optional<Layout> layout(
        const QList<QImage>& images, const FrameSettings& settings, double previewScale);

    // Pairs of device and shot, in order, until either list ends.
    static std::vector<std::pair<const DeviceGeometry*, const QImage*>> nextPair(
        const Layout& layout, const QList<QImage>& images);

    // Whether a headline on this preset is drawn in ink (light colours) rather than white.
    static bool inkOnPreset(int gradient);
};
