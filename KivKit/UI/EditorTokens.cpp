/*
 * Builds each editor colour as a light and dark pair on first use and returns the same object from
 * then on. The pair picks one of its colours when it is resolved against a scheme or a widget. The
 * appearance setting is turned into a scheme here too.
 */
#include "KivKit/UI/EditorTokens.h"

#include "KivKit/UI/Theme.h"

namespace Ed {

// DynamicColor holds its dark colour by reference, so darkToken must return a reference to a
// lasting object; a temporary would leave the pair dangling.
#define KIV_ED_TOKEN(name, lightHex, darkToken)                                                              \
    const DynamicColor& name()                                                                               \
    {                                                                                                        \
        static const DynamicColor value { Theme::colorFromHex(lightHex), darkToken() };                      \
        return value;                                                                                        \
    }

KIV_ED_TOKEN(nsBackground, 0xFFFFFF, Theme::nsNight)
KIV_ED_TOKEN(nsSurface, 0xF5F6F8, Theme::nsNavy)
KIV_ED_TOKEN(nsSurfaceAlt, 0xFBFBFC, Theme::nsDeep)
KIV_ED_TOKEN(nsLine, 0xE3E6EB, Theme::nsSteel)
KIV_ED_TOKEN(nsLineStrong, 0xC4CAD6, Theme::nsDusk)
KIV_ED_TOKEN(nsText, 0x1D2333, Theme::nsSnow)
KIV_ED_TOKEN(nsTextMuted, 0x6B7385, Theme::nsFog)
KIV_ED_TOKEN(nsWarning, 0xA15C00, Theme::nsSun)
KIV_ED_TOKEN(nsCanvasBackdrop, 0xFFFFFF, Theme::nsNight)
KIV_ED_TOKEN(nsCanvasPattern, 0xF3F3F5, Theme::nsSteel)

#undef KIV_ED_TOKEN

const DynamicColor& nsImageShadow()
{
    // Static because the pair below keeps only a reference to it.
    static const QColor dark = QColor::fromRgbF(0, 0, 0, 0.45f);
    static const DynamicColor value = [] {
        return DynamicColor { QColor::fromRgbF(0, 0, 0, 0.16f), dark };
    }();
    return value;
}

} // namespace Ed

std::optional<Appearance::Scheme> nsAppearance(EditorAppearance appearance)
{
    switch (appearance) {
    case EditorAppearance::dark:
        return Appearance::Scheme::dark;
    case EditorAppearance::light:
        return Appearance::Scheme::light;
    case EditorAppearance::system:
        return std::nullopt;
    }
    // Reached only by a value outside the enumerators, which then follows the system.
    return std::nullopt;
}
