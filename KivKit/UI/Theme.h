#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

// The kit's visual constants: brand and neutral colours, annotation swatches, radii, control
// sizes and the type scale. Sizes are logical pixels, which is what the design's points are.
namespace Theme {

// Colour tokens: each is one shared value, made on first read. The short names are the same
// values under the names that view code uses.
const QColor& nsAccent(); // #FF6B3D, the mascot's body
const QColor& nsAccentDeep(); // #E85A2E
const QColor& nsAccentSoft(); // #FF9A3D
const QColor& nsInk(); // #14213D, the mascot's face and the hover tip's ground
const QColor& nsSun(); // #FFC94D
const QColor& nsLime(); // #C8F169, the mascot's spark
const QColor& nsBlue(); // #2B7FFF
const QColor& nsNight(); // #0B1226
const QColor& nsNavy(); // #1C2238
const QColor& nsSteel(); // #283052
const QColor& nsDeep(); // #141A2E
const QColor& nsDusk(); // #3B4668
const QColor& nsSteelAlt(); // #283052, a value of its own equal to nsSteel
const QColor& nsPaper(); // #FFFFFF
const QColor& nsMist(); // #F5F6F8
const QColor& nsCloud(); // #E3E6EB
const QColor& nsSlate(); // #5B6478
const QColor& nsFog(); // #A5ADC2
const QColor& nsSnow(); // #F2F4F8
const QColor& nsGreen(); // #2FA36B
const QColor& nsRed(); // #D93036
const QColor& nsScrim(); // #0B1226 at alpha 0.55
const QColor& nsMarkRed(); // #FF3B30, the default annotation red

inline const QColor& accent()
{
    return nsAccent();
}
inline const QColor& accentDeep()
{
    return nsAccentDeep();
}
inline const QColor& ink()
{
    return nsInk();
}
inline const QColor& sun()
{
    return nsSun();
}
inline const QColor& lime()
{
    return nsLime();
}
inline const QColor& blue()
{
    return nsBlue();
}
inline const QColor& night()
{
    return nsNight();
}
inline const QColor& navy()
{
    return nsNavy();
}
inline const QColor& steel()
{
    return nsSteel();
}
inline const QColor& deep()
{
    return nsDeep();
}
inline const QColor& dusk()
{
    return nsDusk();
}
inline const QColor& mist()
{
    return nsMist();
}
inline const QColor& cloud()
{
    return nsCloud();
}
inline const QColor& slate()
{
    return nsSlate();
}
inline const QColor& fog()
{
    return nsFog();
}
inline const QColor& snow()
{
    return nsSnow();
}
inline const QColor& green()
{
    return nsGreen();
}
inline const QColor& red()
{
    return nsRed();
}

// The editor's preset annotation colours, in order: #FF3B30, #FFC94D, #2FA36B, #2B7FFF, #B14DFF,
// #FFFFFF, #0B1226 (values of their own, equal to the matching tokens).
const QList<QColor>& swatches();

// 0xRRGGBB (bits above the 24th ignored) and an alpha; each component is its 8-bit value / 255.
QColor colorFromHex(quint32 hex, qreal alpha = 1.0);
// "#RRGGBB" in upper case, components rounded half away from zero, alpha left out.
QString hexString(const QColor& color);

namespace Radius {
inline constexpr qreal small = 4;
inline constexpr qreal medium = 8;
inline constexpr qreal large = 12;
inline constexpr qreal xLarge = 16;
} // namespace Radius

namespace Size {
inline constexpr qreal regular = 32;
inline constexpr qreal large = 36;
} // namespace Size

// The design's font weights by name.
namespace Weight {
inline constexpr QFont::Weight regular = QFont::Normal;
inline constexpr QFont::Weight medium = QFont::Medium;
inline constexpr QFont::Weight semibold = QFont::DemiBold;
inline constexpr QFont::Weight bold = QFont::Bold;
inline constexpr QFont::Weight heavy = QFont::ExtraBold;
} // namespace Weight

enum class TextStyle {
    display, // interface 28 heavy
    title, // interface 20 bold
    heading, // interface 14 semibold
    body, // interface 13 regular
    bodyMedium, // interface 13 medium
    bodySemibold, // interface 13 semibold
    caption, // interface 11 regular
    captionSemibold, // interface 11 semibold
    mono, // monospaced 12 medium
    monoSmall, // monospaced 11 medium
};

inline const QString interfaceFamily = QStringLiteral("Inter");
inline const QString monospacedFamily = QStringLiteral("JetBrains Mono");

// Registers the font files at the top level of the kit's resource folder, once per process, and
// records whether each family is available (installed on the system or registered here).
void registerFonts();
// The resource folder scanned for .ttf, .otf and .ttc files.
QString fontResourceFolder();
bool interfaceFamilyAvailable();
bool monospacedFamilyAvailable();

// The interface family at that size and weight, or the system font of that size and weight.
QFont nsUIFont(qreal size, QFont::Weight weight);
// The monospaced family, or the system's fixed-pitch font.
QFont nsMonoFont(qreal size, QFont::Weight weight);
QFont nsFont(TextStyle style);
inline QFont ui(qreal size, QFont::Weight weight)
{
    return nsUIFont(size, weight);
}
inline QFont mono(qreal size, QFont::Weight weight)
{
    return nsMonoFont(size, weight);
}
inline QFont font(TextStyle style)
{
    return nsFont(style);
}

// The resolution step on its own: `family` when it is available and resolves to itself,
// otherwise `fallback`, both at the size and weight.
QFont resolveFont(
    const QString& family, bool available, qreal size, QFont::Weight weight, const QFont& fallback);

} // namespace Theme
