/*
 * Pins the exact colours behind the UI: theme tokens, the swatch list, the conversion between hex
 * numbers, colours and text, and the light and dark pairs of the editor tokens. The token tests
 * walk a table whose rows hold a getter and the values expected from it. Addresses count as well
 * as values: a getter must return the same object on a repeated call, and an editor token's dark
 * side must be the theme token itself. Theme::hexString leaves alpha out, so opacity is checked
 * separately.
 */
#include "KivKit/UI/Theme.h"
#include "KivKit/UI/EditorTokens.h"

#include <gtest/gtest.h>

namespace {

struct TokenRow {
    const char* name;
    // A pointer to the getter rather than a colour, so the loop can call it twice and compare the
    // two addresses.
    const QColor& (*token)();
    const char* hex;
    double alpha;
};

TEST(ThemeTest, ColourTokens)
{
    const TokenRow rows[] = {
        { "accent", Theme::nsAccent, "#FF6B3D", 1 },
        { "accentDeep", Theme::nsAccentDeep, "#E85A2E", 1 },
        { "accentSoft", Theme::nsAccentSoft, "#FF9A3D", 1 },
        { "ink", Theme::nsInk, "#14213D", 1 },
        { "sun", Theme::nsSun, "#FFC94D", 1 },
        { "lime", Theme::nsLime, "#C8F169", 1 },
        { "blue", Theme::nsBlue, "#2B7FFF", 1 },
        { "night", Theme::nsNight, "#0B1226", 1 },
        { "navy", Theme::nsNavy, "#1C2238", 1 },
        { "steel", Theme::nsSteel, "#283052", 1 },
        { "deep", Theme::nsDeep, "#141A2E", 1 },
        { "dusk", Theme::nsDusk, "#3B4668", 1 },
        { "steelAlt", Theme::nsSteelAlt, "#283052", 1 },
        { "paper", Theme::nsPaper, "#FFFFFF", 1 },
        { "mist", Theme::nsMist, "#F5F6F8", 1 },
        { "cloud", Theme::nsCloud, "#E3E6EB", 1 },
        { "slate", Theme::nsSlate, "#5B6478", 1 },
        { "fog", Theme::nsFog, "#A5ADC2", 1 },
        { "snow", Theme::nsSnow, "#F2F4F8", 1 },
        { "green", Theme::nsGreen, "#2FA36B", 1 },
        { "red", Theme::nsRed, "#D93036", 1 },
        { "scrim", Theme::nsScrim, "#0B1226", 0.55 },
        { "markRed", Theme::nsMarkRed, "#FF3B30", 1 },
    };
    for (const TokenRow& row : rows) {
        SCOPED_TRACE(row.name);
        const QColor& color = row.token();
        EXPECT_EQ(Theme::hexString(color), QLatin1String(row.hex));
        // QColor keeps alpha as a 16-bit integer, so 0.55 comes back as 36044 / 65535, about
        // 0.549996; an exact comparison would fail.
        EXPECT_NEAR(color.alphaF(), row.alpha, 1e-3);
        EXPECT_EQ(&row.token(), &color) << "a token is one shared value";
        // QColor's equality also compares the colour model, so a token stored as HSV would differ
        // from an RGB colour that looks the same.
        EXPECT_EQ(color.spec(), QColor::Rgb);
    }
    // Each component is the 8-bit value divided by 255.
    EXPECT_FLOAT_EQ(Theme::nsAccent().redF(), 1.0f);
    // #FF6B3D has 0x6B = 107 for green and 0x3D = 61 for blue. QColor widens 107 to 107 * 257, and
    // dividing that by 65535 gives 107 / 255 again, so nothing is lost.
    EXPECT_FLOAT_EQ(Theme::nsAccent().greenF(), 107.0f / 255.0f);
    EXPECT_FLOAT_EQ(Theme::nsAccent().blueF(), 61.0f / 255.0f);
    // Twins are the same values.
    EXPECT_EQ(&Theme::accent(), &Theme::nsAccent());
    EXPECT_EQ(&Theme::fog(), &Theme::nsFog());
    // Same value, two tokens.
    EXPECT_EQ(Theme::nsSteel(), Theme::nsSteelAlt());
    // Both are #283052, so only the address shows that they are separate tokens.
    EXPECT_NE(&Theme::nsSteel(), &Theme::nsSteelAlt());
}

TEST(ThemeTest, SwatchesAreTheirOwnValuesInOrder)
{
    const QList<QColor>& swatches = Theme::swatches();
    QStringList hexes;
    for (const QColor& color : swatches)
        hexes << Theme::hexString(color);
    // Comparing whole lists fixes the count and the order along with the values.
    EXPECT_EQ(
        hexes, (QStringList { "#FF3B30", "#FFC94D", "#2FA36B", "#2B7FFF", "#B14DFF", "#FFFFFF", "#0B1226" }));
    EXPECT_EQ(&Theme::swatches(), &swatches);
    EXPECT_EQ(swatches[0], Theme::nsMarkRed());
    // QList stores its elements by value, so the first swatch equals markRed but lives at another
    // address.
    EXPECT_NE(&swatches[0], &Theme::nsMarkRed());
    for (const QColor& color : swatches)
        EXPECT_EQ(color.alphaF(), 1.0f);
}

TEST(ThemeTest, HexConversions)
{
    // Stricter than comparing text: the channels, the alpha and the colour model must match the
    // token.
    EXPECT_EQ(Theme::colorFromHex(0xFF6B3D, 1), Theme::nsAccent());
    EXPECT_EQ(Theme::hexString(Theme::colorFromHex(0xFF6B3D, 1)), QStringLiteral("#FF6B3D"));
    // Bits above the 24th are ignored.
    EXPECT_EQ(Theme::colorFromHex(0x7AFF6B3D, 1), Theme::nsAccent());
    // Opacity comes from the second argument; the 0x7A in the top byte above had no effect on it.
    EXPECT_NEAR(Theme::colorFromHex(0x000000, 0.3).alphaF(), 0.3, 1e-3);

    // For the third row, 0.498 * 255 is 126.99, which rounds to 127 and so to 7F, just under the
    // 80 of the row before it.
    const std::pair<QColor, const char*> rows[] = {
        { Theme::nsScrim(), "#0B1226" }, // alpha is not part of the text
        { QColor::fromRgbF(0.5f, 0.5f, 0.5f), "#808080" }, // 127.5 rounds away from zero
        { QColor::fromRgbF(0.498f, 0.0f, 1.0f), "#7F00FF" },
        { Theme::colorFromHex(0x0A0B0C), "#0A0B0C" }, // two upper-case digits each
        { QColor::fromHsv(0, 255, 255), "#FF0000" }, // other models convert first
        { QColor(Qt::white), "#FFFFFF" },
    };
    for (const auto& [color, hex] : rows) {
        SCOPED_TRACE(hex);
        EXPECT_EQ(Theme::hexString(color), QLatin1String(hex));
    }
}

TEST(ThemeTest, EditorColoursResolveByAppearance)
{
    struct Row {
        const char* name;
        const Ed::DynamicColor& (*token)();
        const char* light;
        // A reference, because the address check below needs the theme token itself; a copy here
        // would make it fail.
        const QColor& dark;
    };
    const Row rows[] = {
        { "background", Ed::nsBackground, "#FFFFFF", Theme::nsNight() },
        { "surface", Ed::nsSurface, "#F5F6F8", Theme::nsNavy() },
        { "surfaceAlt", Ed::nsSurfaceAlt, "#FBFBFC", Theme::nsDeep() },
        { "line", Ed::nsLine, "#E3E6EB", Theme::nsSteel() },
        { "lineStrong", Ed::nsLineStrong, "#C4CAD6", Theme::nsDusk() },
        { "text", Ed::nsText, "#1D2333", Theme::nsSnow() },
        { "textMuted", Ed::nsTextMuted, "#6B7385", Theme::nsFog() },
        { "warning", Ed::nsWarning, "#A15C00", Theme::nsSun() },
        { "canvasBackdrop", Ed::nsCanvasBackdrop, "#FFFFFF", Theme::nsNight() },
        { "canvasPattern", Ed::nsCanvasPattern, "#F3F3F5", Theme::nsSteel() },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Ed::DynamicColor& color = row.token();
        EXPECT_EQ(Theme::hexString(color.resolve(Appearance::Scheme::light)), QLatin1String(row.light));
        // The text comparison above would also pass for a see-through colour.
        EXPECT_EQ(color.light.alphaF(), 1.0f);
        EXPECT_EQ(&color.dark, &row.dark) << "the dark value is the Theme token itself";
        EXPECT_EQ(color.resolve(Appearance::Scheme::dark), row.dark);
        EXPECT_EQ(&row.token(), &color);
    }
    // Green of #1D2333 is 0x23 = 35.
    EXPECT_FLOAT_EQ(Ed::nsText().light.greenF(), 35.0f / 255.0f);
    // The two have equal light and dark values, yet must stay separate objects.
    EXPECT_NE(&Ed::nsBackground(), &Ed::nsCanvasBackdrop());
    EXPECT_EQ(&Ed::text(), &Ed::nsText());

    // The shadow is black in both schemes and differs in opacity alone, 0.16 against 0.45, so each
    // side needs both a text check and an alpha check.
    const QColor shadowLight = Ed::nsImageShadow().resolve(Appearance::Scheme::light);
    const QColor shadowDark = Ed::nsImageShadow().resolve(Appearance::Scheme::dark);
    EXPECT_EQ(Theme::hexString(shadowLight), QStringLiteral("#000000"));
    EXPECT_NEAR(shadowLight.alphaF(), 0.16, 1e-3);
    EXPECT_EQ(Theme::hexString(shadowDark), QStringLiteral("#000000"));
    EXPECT_NEAR(shadowDark.alphaF(), 0.45, 1e-3);
}

TEST(ThemeTest, EditorAppearanceSetting)
{
    EXPECT_EQ(nsAppearance(EditorAppearance::dark), Appearance::Scheme::dark);
    EXPECT_EQ(nsAppearance(EditorAppearance::light), Appearance::Scheme::light);
    // Following the system names no scheme, so the result is an empty optional and not a default
    // of light or dark.
    EXPECT_EQ(nsAppearance(EditorAppearance::system), std::nullopt);
}

} // namespace
