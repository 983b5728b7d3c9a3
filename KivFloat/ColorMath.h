#pragma once

#include "KivFloat/ContrastReport.h"
#include "KivFloat/RGBColor.h"
#include "KivKit/Settings/SettingsEnums.h"

#include <QList>
#include <QString>

// Pure colour arithmetic of the screen inspector: the sRGB transfer function, HSL, OKLab and
// OKLCH, WCAG 2.x luminance and contrast, APCA lightness contrast, the guess of text and
// background in a patch of pixels, and the copy texts. Every text is written in the C locale.
// Reentrant; any thread.
namespace ColorMath {

struct HSL {
    double h = 0; // degrees, 0 to below 360
    double s = 0; // 0…1
    double l = 0; // 0…1
};
struct Lab {
    double L = 0;
    double a = 0;
    double b = 0;
};
struct LCH {
    double L = 0;
    double C = 0;
    double h = 0; // degrees
};
struct TextAndBackground {
    RGBColor text;
    RGBColor background;
};

double linearize(double encoded);
double delinearize(double linear);

HSL hsl(const RGBColor& color);
RGBColor fromHSL(double h, double s, double l);
Lab oklab(const RGBColor& color);
// Greys (chroma 0.0005 or less) report chroma 0 and hue 0.
LCH oklch(const RGBColor& color);
// Components clamped to 0…1.
RGBColor fromOKLCH(double L, double C, double h);

// WCAG 2.x relative luminance (linearised at 0.04045).
double luminance(const RGBColor& color);
// (lighter + 0.05) / (darker + 0.05); the order of the arguments does not matter.
double contrastRatio(const RGBColor& first, const RGBColor& second);
// APCA-W3 0.0.98G-4g lightness contrast of text on background.
double apca(const RGBColor& text, const RGBColor& background);
ContrastReport contrast(const RGBColor& text, const RGBColor& background);

// Which colours of a small patch (the 5 × 5 pixels around the pointer) are text and which are
// background; black on white for an empty patch.
TextAndBackground textAndBackground(const QList<RGBColor>& samples);
// Component-wise mean, black for an empty list.
RGBColor average(const QList<RGBColor>& colors);

// "#FF6B3D" or "FF6B3D" (upper-case digits of the 8-bit values).
QString hex(const RGBColor& color, bool withHash);
// The text the user's copy format gives for the colour.
QString format(const RGBColor& color, ColorCopyFormat format);

// WCAG verdicts on the exact ratio: AAA from 7, AA from 4.5, large text only from 3.
enum class WCAGLevel { fail, aaLarge, aa, aaa };
WCAGLevel wcagLevel(double ratio);
// The ratio as shown: truncated (never rounded up) to tenths, one decimal ("4.4" for 4.49).
QString ratioText(double ratio);

// `value` with `decimals` digits after the point, rounded exactly as printf rounds, C locale.
QString fixed(double value, int decimals);

} // namespace ColorMath
