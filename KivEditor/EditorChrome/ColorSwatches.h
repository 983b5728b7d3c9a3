#pragma once

#include "KivEditor/RGBA.h"

#include <QList>

#include <optional>

// The colour section's palette rules: the seven preset colours, the custom swatch, and which
// swatches get a border so that they stand out from the panel.
namespace ColorSwatches {

// The kit's seven swatches as sRGB values, opaque.
const QList<RGBA>& palette();
// The current colour when it equals no palette colour exactly (alpha included).
std::optional<RGBA> customColor(const RGBA& current);
// 0.2126 r + 0.7152 g + 0.0722 b of the components as they are.
double luminance(const RGBA& color);
// Very light or very dark colours get the slate border.
bool bordered(const RGBA& color);

} // namespace ColorSwatches
