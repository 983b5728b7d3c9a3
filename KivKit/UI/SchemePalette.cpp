/*
 * Picks or builds the QPalette for a light or dark scheme. A desktop palette that already matches
 * is handed back untouched; otherwise a new one is filled from a dozen named colours, and nothing
 * of the desktop's palette is carried over. Disabled widgets first get the normal colours and are
 * then toned down.
 */
#include "KivKit/UI/SchemePalette.h"

#include "KivKit/UI/Theme.h"

namespace SchemePalette {

namespace SchemePaletteLocal {

// Filled by position in make(), and the fields are all QColor, so a swapped pair would still
// compile. A change of order here must be repeated in both lists there.
struct Roles {
    QColor window, base, alternateBase, text, mutedText, button, light, mid, dark, highlight, highlightedText,
        link;
};

QPalette build(const Roles& roles)
{
    QPalette palette;
    // Active and inactive windows share their colours, so a selection looks the same when its
    // window loses the focus.
    const auto both = [&palette](QPalette::ColorRole role, const QColor& color) {
        palette.setColor(QPalette::Active, role, color);
        palette.setColor(QPalette::Inactive, role, color);
    };
    // Some roles share one source: the three text roles, Light with Midlight, and Link with
    // LinkVisited. The tooltip pair is fixed, so tooltips are snow on ink in both schemes.
    for (const auto& [role, color] :
        { std::pair { QPalette::Window, roles.window }, std::pair { QPalette::Base, roles.base },
            std::pair { QPalette::AlternateBase, roles.alternateBase },
            std::pair { QPalette::WindowText, roles.text }, std::pair { QPalette::Text, roles.text },
            std::pair { QPalette::ButtonText, roles.text }, std::pair { QPalette::Button, roles.button },
            std::pair { QPalette::Light, roles.light }, std::pair { QPalette::Midlight, roles.light },
            std::pair { QPalette::Mid, roles.mid }, std::pair { QPalette::Dark, roles.dark },
            std::pair { QPalette::Shadow, QColor(0, 0, 0) },
            std::pair { QPalette::Highlight, roles.highlight },
            std::pair { QPalette::HighlightedText, roles.highlightedText },
            std::pair { QPalette::Link, roles.link }, std::pair { QPalette::LinkVisited, roles.link },
            std::pair { QPalette::BrightText, QColor(Qt::white) },
            std::pair { QPalette::PlaceholderText, roles.mutedText },
            std::pair { QPalette::ToolTipBase, Theme::ink() },
            std::pair { QPalette::ToolTipText, Theme::snow() } }) {
        both(role, color);
        palette.setColor(QPalette::Disabled, role, color);
    }
    // Has to come after the loop above, which has just given the disabled group the normal text
    // colours and would otherwise overwrite these.
    for (const QPalette::ColorRole role :
        { QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText })
        palette.setColor(QPalette::Disabled, role, roles.mutedText);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, roles.mid);
    return palette;
}

} // namespace SchemePaletteLocal

bool isDark(const QPalette& palette)
{
    // Lightness runs from 0 to 255, so 127 still counts as dark and 128 as light.
    return palette.color(QPalette::Window).lightness() < 128;
}

QPalette make(Appearance::Scheme scheme, const QPalette& desktop)
{
    const bool dark = scheme == Appearance::Scheme::dark;
    // Keeps the user's own desktop colours whenever they already fit the scheme asked for.
    if (isDark(desktop) == dark)
        return desktop;
    using SchemePaletteLocal::build;
    if (dark)
        return build({ Theme::navy(), Theme::night(), Theme::deep(), Theme::snow(), Theme::fog(),
            Theme::steel(), Theme::dusk(), Theme::steel(), Theme::deep(), Theme::accent(), Theme::ink(),
            Theme::colorFromHex(0xFF9A3D) });
    return build({ Theme::mist(), QColor(Qt::white), Theme::colorFromHex(0xFBFBFC), Theme::ink(),
        Theme::slate(), QColor(Qt::white), QColor(Qt::white), Theme::cloud(), Theme::colorFromHex(0xC4CAD6),
        Theme::accent(), Theme::ink(), Theme::colorFromHex(0xE85A2E) });
}

} // namespace SchemePalette
