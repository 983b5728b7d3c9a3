#pragma once

#include "KivKit/UI/Appearance.h"

#include <QPalette>

// The palettes Qt's own widgets and dialogs draw with in each scheme.
namespace SchemePalette {

// Whether a palette reads as dark (its window colour).
bool isDark(const QPalette& palette);
// A palette of `scheme`: the desktop's own when it already is of that scheme, else one made from
// the kit's colours.
QPalette make(Appearance::Scheme scheme, const QPalette& desktop);

} // namespace SchemePalette
