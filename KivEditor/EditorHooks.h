#pragma once

#include <QImage>

#include <functional>
#include <optional>

class EditorDocument;

// Replaceable closures through which the extra tools extend the editor. Filled at launch on the
// main thread; an empty one adds nothing.
struct EditorHooks {
    static EditorHooks& shared();

    // An image laid over the whole base image on the canvas while overlays are shown (the
    // watermark preview); none adds nothing. Called on every canvas draw.
    std::function<std::optional<QImage>(const EditorDocument&)> canvasOverlay;
};
