#pragma once

#include "KivKit/Settings/SettingsEnums.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

// The colour as text in one of the copy notations ("#FF6B3D", "rgb(255, 107, 61)", "hsl(…)",
// "oklch(…)", …), from its sRGB red, green and blue; alpha is left out.
QString colorCopyText(const QColor& color, ColorCopyFormat format);

// The sRGB colour of one pixel of `image`, read straight (a partly transparent pixel gives the
// colour it shows, not its premultiplied bytes); none outside the image.
std::optional<QColor> sampleColor(const QImage& image, int x, int y);
