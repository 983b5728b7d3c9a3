/*
 * Supplies shared colour values and turns text styles into fonts. A font request goes from nsFont
 * to nsUIFont or nsMonoFont, which first make sure the bundled fonts are registered, and then to
 * resolveFont, which picks the named family or a system fallback. The two availability flags are
 * written inside a call_once, and their readers here call registerFonts first, so a read on
 * another thread comes after the write.
 */
#include "KivKit/UI/Theme.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>

#include <cmath>
#include <mutex>

namespace Theme {

// Shifts and masks pick out one byte per channel: 0xFF6B3D gives 255, 107 and 61.
QColor colorFromHex(quint32 hex, qreal alpha)
{
    QColor color(static_cast<int>((hex >> 16) & 0xFF), static_cast<int>((hex >> 8) & 0xFF),
        static_cast<int>(hex & 0xFF));
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

QString hexString(const QColor& color)
{
    // Converting first lets a colour stored as HSV or CMYK be read through its red, green and blue
    // parts.
    QColor rgb = color.toRgb();
    if (!rgb.isValid())
        rgb = color;
    // Works on the 0 to 1 components: 0.5 becomes 127.5, rounds to 128 and prints as 80. Zero
    // padding to two digits keeps the length fixed, so 11 prints as 0B.
    const auto component = [](float value) { return static_cast<int>(std::round(double(value) * 255.0)); };
    return QStringLiteral("#%1%2%3")
        .arg(component(rgb.redF()), 2, 16, QLatin1Char('0'))
        .arg(component(rgb.greenF()), 2, 16, QLatin1Char('0'))
        .arg(component(rgb.blueF()), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// A function-local static is built on first call, under the language's thread-safe initialisation,
// so a token can be read from another file's static initialiser or from several threads. The
// returned reference stays valid between calls.
#define KIV_THEME_TOKEN(name, hex, alpha)                                                                    \
    const QColor& name()                                                                                     \
    {                                                                                                        \
        static const QColor value = colorFromHex(hex, alpha);                                                \
        return value;                                                                                        \
    }

KIV_THEME_TOKEN(nsAccent, 0xFF6B3D, 1)
KIV_THEME_TOKEN(nsAccentDeep, 0xE85A2E, 1)
KIV_THEME_TOKEN(nsAccentSoft, 0xFF9A3D, 1)
KIV_THEME_TOKEN(nsInk, 0x14213D, 1)
KIV_THEME_TOKEN(nsSun, 0xFFC94D, 1)
KIV_THEME_TOKEN(nsLime, 0xC8F169, 1)
KIV_THEME_TOKEN(nsBlue, 0x2B7FFF, 1)
KIV_THEME_TOKEN(nsNight, 0x0B1226, 1)
KIV_THEME_TOKEN(nsNavy, 0x1C2238, 1)
KIV_THEME_TOKEN(nsSteel, 0x283052, 1)
KIV_THEME_TOKEN(nsDeep, 0x141A2E, 1)
KIV_THEME_TOKEN(nsDusk, 0x3B4668, 1)
KIV_THEME_TOKEN(nsSteelAlt, 0x283052, 1)
KIV_THEME_TOKEN(nsPaper, 0xFFFFFF, 1)
KIV_THEME_TOKEN(nsMist, 0xF5F6F8, 1)
KIV_THEME_TOKEN(nsCloud, 0xE3E6EB, 1)
KIV_THEME_TOKEN(nsSlate, 0x5B6478, 1)
KIV_THEME_TOKEN(nsFog, 0xA5ADC2, 1)
KIV_THEME_TOKEN(nsSnow, 0xF2F4F8, 1)
KIV_THEME_TOKEN(nsGreen, 0x2FA36B, 1)
KIV_THEME_TOKEN(nsRed, 0xD93036, 1)
KIV_THEME_TOKEN(nsScrim, 0x0B1226, 0.55)
KIV_THEME_TOKEN(nsMarkRed, 0xFF3B30, 1)

#undef KIV_THEME_TOKEN

const QList<QColor>& swatches()
{
    static const QList<QColor> values {
        colorFromHex(0xFF3B30),
        colorFromHex(0xFFC94D),
        colorFromHex(0x2FA36B),
        colorFromHex(0x2B7FFF),
        colorFromHex(0xB14DFF),
        colorFromHex(0xFFFFFF),
        colorFromHex(0x0B1226),
    };
    return values;
}

namespace {

// Written once under the once-flag, then only read: annotation text is also drawn on export
// threads.
std::once_flag registrationOnce;
bool interfaceAvailable = false;
bool monospacedAvailable = false;

// Rounds to whole pixels and keeps at least 1, because Qt rejects a pixel size of zero or less:
// 10.5 becomes 11, 0.3 becomes 1. Weight and italic are overwritten, so a system fallback font
// doesn't bring its own.
QFont sized(QFont font, qreal size, QFont::Weight weight)
{
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setWeight(weight);
    font.setItalic(false);
    return font;
}

} // namespace

QString fontResourceFolder()
{
    return QStringLiteral(":/KivKit/Fonts");
}

// Concurrent first callers wait here until the one running the scan has finished. QFontDatabase
// needs a QGuiApplication, so one must exist before the first call.
void registerFonts()
{
    // Once only: a failing registration is never attempted again.
    std::call_once(registrationOnce, [] {
        const QDir folder(fontResourceFolder());
        for (const char* extension : { "ttf", "otf", "ttc" }) {
            const QStringList files = folder.entryList(
                { QStringLiteral("*.") + QLatin1String(extension) }, QDir::Files, QDir::Name);
            for (const QString& file : files)
                QFontDatabase::addApplicationFont(folder.filePath(file)); // unreadable files are skipped
        }
        // Read after the loop so that families just registered are found along with installed
        // ones.
        const QStringList families = QFontDatabase::families();
        interfaceAvailable = families.contains(interfaceFamily);
        monospacedAvailable = families.contains(monospacedFamily);
    });
}

bool interfaceFamilyAvailable()
{
    registerFonts();
    return interfaceAvailable;
}

bool monospacedFamilyAvailable()
{
    registerFonts();
    return monospacedAvailable;
}

QFont resolveFont(
    const QString& family, bool available, qreal size, QFont::Weight weight, const QFont& fallback)
{
    if (available) {
        QFont font = sized(QFont(family), size, weight);
        // Font matching can quietly substitute another family, so the resolved name is checked as
        // well as the flag; a mismatch falls through to the fallback.
        if (QFontInfo(font).family() == family)
            return font;
    }
    return sized(fallback, size, weight);
}

QFont nsUIFont(qreal size, QFont::Weight weight)
{
    registerFonts();
    return resolveFont(interfaceFamily, interfaceAvailable, size, weight,
        QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

QFont nsMonoFont(qreal size, QFont::Weight weight)
{
    registerFonts();
    return resolveFont(monospacedFamily, monospacedAvailable, size, weight,
        QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

QFont nsFont(TextStyle style)
{
    switch (style) {
    case TextStyle::display:
        return nsUIFont(28, Weight::heavy);
    case TextStyle::title:
        return nsUIFont(20, Weight::bold);
    case TextStyle::heading:
        return nsUIFont(14, Weight::semibold);
    case TextStyle::body:
        return nsUIFont(13, Weight::regular);
    case TextStyle::bodyMedium:
        return nsUIFont(13, Weight::medium);
    case TextStyle::bodySemibold:
        return nsUIFont(13, Weight::semibold);
    case TextStyle::caption:
        return nsUIFont(11, Weight::regular);
    case TextStyle::captionSemibold:
        return nsUIFont(11, Weight::semibold);
    case TextStyle::mono:
        return nsMonoFont(12, Weight::medium);
    case TextStyle::monoSmall:
        return nsMonoFont(11, Weight::medium);
    }
    // Reached only by a value outside the enumerators, which gets the body font. Leaving out a
    // default case lets compilers warn when a new style isn't handled above.
    return nsUIFont(13, Weight::regular);
}

} // namespace Theme
