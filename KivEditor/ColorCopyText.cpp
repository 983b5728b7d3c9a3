/*
 * Writes a colour as text in a chosen notation, and reads one pixel of an image as an sRGB colour.
 * For text, the colour is first reduced to red, green and blue fractions, from which the rgb, hsl,
 * oklch and Swift forms are worked out; the hex forms and the CSS variable take their digits from
 * Theme's hex string instead. The two entry points share no state and can be called in any order.
 */
#include "ColorCopyText.h"

#include "KivEditor/SRGBColorSpace.h"
#include "KivKit/Image/OKLab.h"
#include "KivKit/UI/Theme.h"
#include "Platform/Numbers.h"

#include <cmath>

namespace ColorCopyTextLocal {

struct Unit {
    double r;
    double g;
    double b;
};

// A colour held as HSV or CMYK is converted once here, so the three reads come from the same RGB
// value.
Unit srgbComponents(const QColor& color)
{
    QColor rgb = color.toRgb();
    if (!rgb.isValid())
        rgb = color;
    return { rgb.redF(), rgb.greenF(), rgb.blueF() };
}

long roundHalfAway(double value)
{
    return std::lround(value);
}

QString hslText(const Unit& c)
{
    const double max = std::max({ c.r, c.g, c.b });
    const double min = std::min({ c.r, c.g, c.b });
    const double lightness = (max + min) / 2;
    const double d = max - min;
    double hue = 0;
    double saturation = 0;
    // A grey has no spread, so hue and saturation stay 0; for black and white the divisor below
    // would be 0 too. With 255, 107, 61 the spread is 0.761 and the lightness 0.620, giving
    // hsl(14, 100%, 62%).
    if (d != 0) {
        saturation = d / (1 - std::abs(2 * lightness - 1));
        double h;
        if (max == c.r)
            h = std::fmod((c.g - c.b) / d, 6.0);
        else if (max == c.g)
            h = (c.b - c.r) / d + 2;
        else
            h = (c.r - c.g) / d + 4;
        hue = 60 * h;
        // fmod keeps the sign of its dividend, so a red with more blue than green lands below 0:
        // 1, 0, 0.5 gives h = -0.5 and hue -30, which becomes 330.
        if (hue < 0)
            hue += 360;
    }
    return QStringLiteral("hsl(%1, %2%, %3%)")
        .arg(roundHalfAway(hue))
        .arg(roundHalfAway(100 * saturation))
        .arg(roundHalfAway(100 * lightness));
}

QString oklchText(const Unit& c)
{
    const OKLab::Lab lab = OKLab::fromSRGB(c.r, c.g, c.b);
    // Chroma is the distance from the grey axis in the a-b plane and hue the angle around it;
    // atan2 gives -180 to 180 degrees, hence the turn added to negative angles.
    const double chroma = std::sqrt(lab.a * lab.a + lab.b * lab.b);
    double hue = std::atan2(lab.b, lab.a) * 180 / M_PI;
    if (hue < 0)
        hue += 360;
    return QStringLiteral("oklch(%1% %2 %3)")
        .arg(Numbers::format(lab.L * 100, 1), Numbers::format(chroma, 3), Numbers::format(hue, 1));
}

} // namespace ColorCopyTextLocal

QString colorCopyText(const QColor& color, ColorCopyFormat format)
{
    using namespace ColorCopyTextLocal;
    const Unit c = srgbComponents(color);
    const QString hex = Theme::hexString(color);
    switch (format) {
    case ColorCopyFormat::hex:
        return hex;
    case ColorCopyFormat::hexNoHash:
        return hex.mid(1);
    case ColorCopyFormat::rgb:
        return QStringLiteral("rgb(%1, %2, %3)")
            .arg(roundHalfAway(255 * c.r))
            .arg(roundHalfAway(255 * c.g))
            .arg(roundHalfAway(255 * c.b));
    case ColorCopyFormat::hsl:
        return hslText(c);
    case ColorCopyFormat::oklch:
        return oklchText(c);
    case ColorCopyFormat::swift:
        return QStringLiteral("Color(red: %1, green: %2, blue: %3)")
            .arg(Numbers::format(c.r, 3), Numbers::format(c.g, 3), Numbers::format(c.b, 3));
    case ColorCopyFormat::cssVar:
        return QStringLiteral("--color: %1;").arg(hex.toLower());
    }
    return hex;
}

std::optional<QColor> sampleColor(const QImage& image, int x, int y)
{
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return std::nullopt;
    // Cutting the pixel out first keeps the conversions below to one pixel, however large the
    // image, and leaves the caller's image as it was.
    QImage one = image.copy(x, y, 1, 1);
    if (one.isNull())
        return std::nullopt;
    // An image without a valid colour space skips this, so its numbers are taken as sRGB already.
    if (one.colorSpace().isValid() && one.colorSpace() != sRGBColorSpace())
        one.convertToColorSpace(sRGBColorSpace());
    // A straight (not premultiplied) format divides the colour out of a partly transparent pixel.
    one.convertTo(QImage::Format_RGBA8888);
    if (one.isNull())
        return std::nullopt;
    const uchar* p = one.constBits();
    return QColor::fromRgbF(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
}
