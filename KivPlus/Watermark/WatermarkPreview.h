#pragma once

#include "KivPlus/Watermark/WatermarkPreset.h"

#include <QByteArray>
#include <QImage>

#include <optional>

class EditorDocument;

// The watermark preview that the canvas draws over a document's image: the active preset while the
// watermark is on, whatever exports it applies to. One rendered preview is kept for the process,
// keyed by the base image's pixel data, the scale, the preset and its logo, so a canvas redraw
// costs a look-up. A logo still being decoded is left out until `WatermarkLogos::ready`. Main
// thread.
namespace WatermarkPreview {

std::optional<QImage> forDocument(const EditorDocument& document);

// The cache key of a preview.
QByteArray key(const QImage& base, double scale, const WatermarkPreset& preset);

} // namespace WatermarkPreview
