#pragma once

#include "KivKit/Settings/SettingsEnums.h"
#include "KivKit/UI/Appearance.h"

#include <QColor>

#include <optional>

class QWidget;

// The colours of the editor and of the windows that follow its look. Each has a light and a dark
// value and resolves by the appearance of the widget that draws it, so a window repaints in the
// right colours as soon as its appearance changes.
namespace Ed {

struct DynamicColor {
    QColor light;
    const QColor& dark; // a Theme token, the very same value

    QColor resolve(Appearance::Scheme scheme) const
    {
        return scheme == Appearance::Scheme::dark ? dark : light;
    }
    QColor resolve(const QWidget* widget) const { return resolve(Appearance::schemeFor(widget)); }
};

const DynamicColor& nsBackground(); // #FFFFFF / night
const DynamicColor& nsSurface(); // #F5F6F8 / navy
const DynamicColor& nsSurfaceAlt(); // #FBFBFC / deep
const DynamicColor& nsLine(); // #E3E6EB / steel
const DynamicColor& nsLineStrong(); // #C4CAD6 / dusk
const DynamicColor& nsText(); // #1D2333 / snow
const DynamicColor& nsTextMuted(); // #6B7385 / fog
const DynamicColor& nsWarning(); // #A15C00 / sun
const DynamicColor& nsCanvasBackdrop(); // #FFFFFF / night
const DynamicColor& nsCanvasPattern(); // #F3F3F5 / steel
const DynamicColor& nsImageShadow(); // black at 0.16 / black at 0.45

inline const DynamicColor& background()
{
    return nsBackground();
}
inline const DynamicColor& surface()
{
    return nsSurface();
}
inline const DynamicColor& surfaceAlt()
{
    return nsSurfaceAlt();
}
inline const DynamicColor& line()
{
    return nsLine();
}
inline const DynamicColor& lineStrong()
{
    return nsLineStrong();
}
inline const DynamicColor& text()
{
    return nsText();
}
inline const DynamicColor& textMuted()
{
    return nsTextMuted();
}
inline const DynamicColor& warning()
{
    return nsWarning();
}

} // namespace Ed

// The appearance that windows following the editor look take for the setting: a fixed scheme, or
// none to follow the system. Use with Appearance::setScheme(window, …).
std::optional<Appearance::Scheme> nsAppearance(EditorAppearance appearance);
