#pragma once

#include <QHash>
#include <QImage>
#include <QUuid>

#include <optional>

// What every caller of the annotation renderer tells it about the target.
struct RenderOptions {
    // Image pixels per point of the shot: sizes given in points (outline minimum, magnifier and
    // measure lines, measure label, pen smoothing tolerance, shadows) are multiplied by it.
    double pointScale = 1;
    // Device pixels per image pixel of the target: 1 for a bitmap at image size; on screen the
    // canvas's zoom ÷ shot scale × the window's device pixel ratio. Only shadows use it.
    double deviceScale = 1;
    // Measure labels in pixels rather than points.
    bool unitPx = false;
    // Pasted images are drawn only when true.
    bool showOverlays = true;
    // The text annotation open in the in-place editor: its bubble is drawn, its text is not.
    std::optional<QUuid> editingTextID;
    // The document's pasted images, by an image annotation's image id.
    QHash<QUuid, QImage> images;
    // How many bands of rows a full-size render is painted in side by side; 0 chooses from the
    // image's size alone, never from the machine. Every count gives the same pixels.
    int bands = 0;
};
