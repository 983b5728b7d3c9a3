/*
 * Turns RGB components on a 0…1 scale into other colour models and back, and measures how well two
 * colours contrast. The transfer curve and the forward OKLab step are delegated to OKLab, while
 * the way back from OKLCH is spelled out here. Two luminances exist side by side: the WCAG ratio
 * linearises through the sRGB curve, whereas APCA raises each channel to a plain power, so neither
 * fits the other's formula. The copy texts combine the conversions with fixed(), which does the
 * decimal formatting. Nothing is kept between calls.
 */
#include "KivFloat/ColorMath.h"

#include "KivKit/Image/OKLab.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace ColorMath {

namespace ColorMathLocal {

// Hue in degrees from a sector value; a hue that rounds to 360 is printed as 0.
double printedHue(double hue)
{
    return std::round(hue) >= 360 ? 0.0 : hue;
}

// APCA-W3 0.0.98G-4g.
namespace Apca {
constexpr double trc = 2.4;
constexpr double rCo = 0.2126729;
constexpr double gCo = 0.7151522;
constexpr double bCo = 0.0721750;
constexpr double normBG = 0.56;
constexpr double normTXT = 0.57;
constexpr double revTXT = 0.62;
constexpr double revBG = 0.65;
constexpr double blkThrs = 0.022;
constexpr double blkClmp = 1.414;
constexpr double scaleBoW = 1.14;
constexpr double scaleWoB = 1.14;
constexpr double loBoWoffset = 0.027;
constexpr double loWoBoffset = 0.027;
constexpr double deltaYmin = 0.0005;
constexpr double loClip = 0.1;

double screenLuminance(const RGBColor& c)
{
    const auto channel = [](double v) { return std::pow(std::clamp(v, 0.0, 1.0), trc); };
    return rCo * channel(c.r) + gCo * channel(c.g) + bCo * channel(c.b);
}

double softClamp(double y)
{
    // Lifts very dark values, where the added term shrinks to 0 at the threshold and so leaves no
    // jump. Black goes from 0 to 0.022^1.414, about 0.0045.
    return y > blkThrs ? y : y + std::pow(blkThrs - y, blkClmp);
}
} // namespace Apca

} // namespace ColorMathLocal

double linearize(double c)
{
    return OKLab::linearFromSRGB(c);
}

double delinearize(double v)
{
    return OKLab::srgbFromLinear(v);
}

HSL hsl(const RGBColor& c)
{
    const double max = std::max({ c.r, c.g, c.b });
    const double min = std::min({ c.r, c.g, c.b });
    const double l = (max + min) / 2;
    const double d = max - min;
    // Greys leave before the divisions by d. Black and white do too, for which the divisor in the
    // saturation would be 0. The negated test also catches NaN.
    if (!(d > 1e-9))
        return { 0, 0, l };
    const double s = std::clamp(d / (1 - std::abs(2 * l - 1)), 0.0, 1.0);
    double sector;
    // With red largest the sector runs from -1 to 1, negative when blue exceeds green. For (1, 0,
    // 0.5) it is -0.5, so -30°, which the correction below turns into 330°.
    if (c.r == max)
        sector = std::fmod((c.g - c.b) / d, 6.0);
    else if (c.g == max)
        sector = (c.b - c.r) / d + 2;
    else
        sector = (c.r - c.g) / d + 4;
    double h = 60 * sector;
    if (h < 0)
        h += 360;
    return { h, s, l };
}

RGBColor fromHSL(double h, double s, double l)
{
    // fmod keeps the sign of its input, so -30° gives -0.5, and adding 6 makes it 5.5, the same
    // hue as 330°.
    double sector = std::fmod(h, 360.0) / 60;
    if (sector < 0)
        sector += 6;
    const double chroma = s * (1 - std::abs(2 * l - 1));
    const double x = chroma * (1 - std::abs(std::fmod(sector, 2.0) - 1));
    // The switch builds a colour whose smallest component is 0; adding m to all three then brings
    // it to the wanted lightness.
    const double m = l - chroma / 2;
    RGBColor c;
    switch (static_cast<int>(sector)) {
    case 0: c = { chroma, x, 0 }; break;
    case 1: c = { x, chroma, 0 }; break;
    case 2: c = { 0, chroma, x }; break;
    case 3: c = { 0, x, chroma }; break;
    case 4: c = { x, 0, chroma }; break;
    // Takes sector 5, and also 6, which a tiny negative hue reaches when adding 6 rounds up. There
    // x is 0, so the result is still red.
    default: c = { chroma, 0, x }; break;
    }
    return { c.r + m, c.g + m, c.b + m };
}

Lab oklab(const RGBColor& color)
{
    const OKLab::Lab lab = OKLab::fromSRGB(color.r, color.g, color.b);
    return { lab.L, lab.a, lab.b };
}

LCH oklch(const RGBColor& color)
{
    const Lab lab = oklab(color);
    const double chroma = std::sqrt(lab.a * lab.a + lab.b * lab.b);
    // So close to grey, a and b are little more than rounding residue and their angle would jump
    // about at random.
    if (!(chroma > 0.0005))
        return { lab.L, 0, 0 };
    double hue = std::atan2(lab.b, lab.a) * 180 / std::numbers::pi;
    if (hue < 0)
        hue += 360;
    return { lab.L, chroma, hue };
}

RGBColor fromOKLCH(double L, double C, double h)
{
    const double radians = h * std::numbers::pi / 180;
    const double a = C * std::cos(radians);
    const double b = C * std::sin(radians);
    // Cubing undoes the cube root of the forward transform. The exponent is a whole number, so a
    // negative base keeps its sign instead of giving NaN.
    const double l = std::pow(L + 0.3963377774 * a + 0.2158037573 * b, 3);
    const double m = std::pow(L - 0.1055613458 * a - 0.0638541728 * b, 3);
    const double s = std::pow(L - 0.0894841775 * a - 1.2914855480 * b, 3);
    // Colours outside sRGB are clipped channel by channel: negatives before encoding, excess after
    // it. For those, oklch() of the result does not give back the same L, C and h.
    const auto encode = [](double linear) { return std::clamp(delinearize(std::max(linear, 0.0)), 0.0, 1.0); };
    return { encode(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s),
        encode(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s),
        encode(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s) };
}

double luminance(const RGBColor& c)
{
    return 0.2126 * linearize(c.r) + 0.7152 * linearize(c.g) + 0.0722 * linearize(c.b);
}

double contrastRatio(const RGBColor& first, const RGBColor& second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    // The 0.05 keeps the divisor above zero for black and bounds the ratio: white against black is
    // 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

double apca(const RGBColor& text, const RGBColor& background)
{
    using namespace ColorMathLocal::Apca;
    const double textY = softClamp(screenLuminance(text));
    const double backgroundY = softClamp(screenLuminance(background));
    if (std::abs(backgroundY - textY) < deltaYmin)
        return 0;
    double output;
    // Each polarity has its own pair of exponents, so swapping text and background changes the
    // magnitude as well as the sign. Black on white gives about 106, white on black about -108.
    if (backgroundY > textY) {
        const double sapc = (std::pow(backgroundY, normBG) - std::pow(textY, normTXT)) * scaleBoW;
        // Weak contrast below the clip is reported as 0; above it the offset is taken off, pulling
        // the value towards zero. The other branch mirrors this with the signs reversed.
        output = sapc < loClip ? 0 : sapc - loBoWoffset;
    } else {
        const double sapc = (std::pow(backgroundY, revBG) - std::pow(textY, revTXT)) * scaleWoB;
        output = sapc > -loClip ? 0 : sapc + loWoBoffset;
    }
    return output * 100;
}

ContrastReport contrast(const RGBColor& text, const RGBColor& background)
{
    return { contrastRatio(text, background), apca(text, background) };
}

TextAndBackground textAndBackground(const QList<RGBColor>& samples)
{
    if (samples.isEmpty())
        return { RGBColor::black(), RGBColor::white() };
    QList<double> lum;
    lum.reserve(samples.size());
    for (const RGBColor& c : samples)
        lum << luminance(c);
    const double min = *std::min_element(lum.cbegin(), lum.cend());
    const double max = *std::max_element(lum.cbegin(), lum.cend());
    // A nearly flat patch holds no text to tell apart, so both roles get the mean colour.
    if ((max + 0.05) / (min + 0.05) < 1.15) {
        const RGBColor mean = average(samples);
        return { mean, mean };
    }
    // The threshold lies midway between the extreme luminances, not at the median, so the two
    // groups can differ in size and the smaller one is taken as text. With 6 light and 19 dark
    // pixels the lightest is the text; a tie counts as dark text.
    const double threshold = (min + max) / 2;
    const qsizetype dark = std::count_if(lum.cbegin(), lum.cend(), [&](double v) { return v < threshold; });
    const qsizetype light = lum.size() - dark;
    // lum runs parallel to samples, so an index in one is valid in the other. The extremes are
    // used rather than group means, which keeps blended edge pixels out of the answer.
    const RGBColor darkest = samples.at(lum.indexOf(min));
    const RGBColor lightest = samples.at(lum.indexOf(max));
    if (light < dark)
        return { lightest, darkest };
    return { darkest, lightest };
}

RGBColor average(const QList<RGBColor>& colors)
{
    if (colors.isEmpty())
        return RGBColor::black();
    double r = 0, g = 0, b = 0;
    for (const RGBColor& c : colors) {
        r += c.r;
        g += c.g;
        b += c.b;
    }
    const double n = static_cast<double>(colors.size());
    return { r / n, g / n, b / n };
}

QString hex(const RGBColor& color, bool withHash)
{
    QString text = QStringLiteral("%1%2%3")
                       .arg(color.r8(), 2, 16, QLatin1Char('0'))
                       .arg(color.g8(), 2, 16, QLatin1Char('0'))
                       .arg(color.b8(), 2, 16, QLatin1Char('0'))
                       .toUpper();
    return withHash ? QLatin1Char('#') + text : text;
}

QString format(const RGBColor& color, ColorCopyFormat copyFormat)
{
    switch (copyFormat) {
    case ColorCopyFormat::hex:
        return hex(color, true);
    case ColorCopyFormat::hexNoHash:
        return hex(color, false);
    case ColorCopyFormat::rgb:
        return QStringLiteral("rgb(%1, %2, %3)").arg(color.r8()).arg(color.g8()).arg(color.b8());
    case ColorCopyFormat::hsl: {
        const HSL v = hsl(color);
        return QStringLiteral("hsl(%1, %2%, %3%)")
            .arg(fixed(ColorMathLocal::printedHue(v.h), 0), fixed(v.s * 100, 0), fixed(v.l * 100, 0));
    }
    case ColorCopyFormat::oklch: {
        const LCH v = oklch(color);
        return QStringLiteral("oklch(%1 %2 %3)").arg(fixed(v.L, 3), fixed(v.C, 3), fixed(v.h, 1));
    }
    case ColorCopyFormat::swift:
        // Goes through the 8-bit values so that this text names the same colour as the hex one:
        // 107 becomes 107 / 255, written 0.420.
        return QStringLiteral("Color(red: %1, green: %2, blue: %3)")
            .arg(fixed(color.r8() / 255.0, 3), fixed(color.g8() / 255.0, 3), fixed(color.b8() / 255.0, 3));
    case ColorCopyFormat::cssVar:
        return QStringLiteral("--color: %1;").arg(hex(color, true).toLower());
    }
    return hex(color, true);
}

WCAGLevel wcagLevel(double ratio)
{
    if (ratio >= 7)
        return WCAGLevel::aaa;
    if (ratio >= 4.5)
        return WCAGLevel::aa;
    if (ratio >= 3)
        return WCAGLevel::aaLarge;
    return WCAGLevel::fail;
}

QString ratioText(double ratio)
{
    // Without the floor, fixed() would round 4.49 up to 4.5 and the text would contradict a
    // verdict below AA.
    return fixed(std::floor(ratio * 10) / 10, 1);
}

QString fixed(double value, int decimals)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // Conversion fails only when the digits do not fit the buffer, which takes an enormous value
    // or a very large number of decimals.
    if (result.ec != std::errc())
        return QStringLiteral("0");
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // A tiny negative value prints as "-0.0", which reads as a negative number.
    if (text.startsWith(QLatin1Char('-'))
        && std::all_of(text.cbegin() + 1, text.cend(), [](QChar c) { return c == u'0' || c == u'.'; }))
        text.remove(0, 1);
    return text;
}

} // namespace ColorMath
