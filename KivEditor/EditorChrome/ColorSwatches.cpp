/*
 * Supplies the preset colours, and decides from a colour's components whether it needs a swatch of
 * its own or a border.
 */
#include "KivEditor/EditorChrome/ColorSwatches.h"

#include "KivKit/UI/Theme.h"

namespace ColorSwatches {

const QList<RGBA>& palette()
{
    static const QList<RGBA> colours = [] {
        QList<RGBA> list;
        for (const QColor& c : Theme::swatches())
            list << RGBA::fromColor(c);
        return list;
    }();
    return colours;
}

std::optional<RGBA> customColor(const RGBA& current)
{
    if (palette().contains(current))
        return std::nullopt;
    return current;
}

double luminance(const RGBA& c)
{
    return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}

bool bordered(const RGBA& color)
{
    // Pure blue (0, 0, 1) gives 0.0722 and is bordered; pure red gives 0.2126 and is not.
    const double l = luminance(color);
    return l > 0.9 || l < 0.08;
}

} // namespace ColorSwatches
