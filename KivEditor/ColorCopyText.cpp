#include "ColorCopyText.h"

#include "KivEditor/SRGBColorSpace.h"
#include "KivKit/Theme.h"
#include "Platform/Numbers.h"

#include <cmath>

namespace ColorCopyTextLocal {

struct Unit {
    double r;
    double g;
    double b;
};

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
        if (hue < 0)
            hue += 360;
    }
    return QStringLiteral("hsl(%1, %2%, %3%)")
        .arg(roundHalfAway(hue))
        .arg(roundHalfAway(100 * saturation))
        .arg(roundHalfAway(100 * lightness));
}

double linearised(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

QString oklchText(const Unit& c)
{
    const double r = linearised(c.r);
    const double g = linearised(c.g);
    const double b = linearised(c.b);
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    const double lightness = 0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s;
    const double labA = 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s;
    const double labB = 0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s;
    const double chroma = std::sqrt(labA * labA + labB * labB);
    double hue = std::atan2(labB, labA) * 180 / M_PI;
    if (hue < 0)
        hue += 360;
    return QStringLiteral("oklch(%1% %2 %3)")
        .arg(Numbers::format(lightness * 100, 1), Numbers::format(chroma, 3), Numbers::format(hue, 1));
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
    QImage one = image.copy(x, y, 1, 1);
    if (one.isNull())
        return std::nullopt;
    if (one.colorSpace().isValid() && one.colorSpace() != sRGBColorSpace())
        one.convertToColorSpace(sRGBColorSpace());
    // A straight (not premultiplied) format divides the colour out of a partly transparent pixel.
    one.convertTo(QImage::Format_RGBA8888);
    if (one.isNull())
        return std::nullopt;
    const uchar* p = one.constBits();
    return QColor::fromRgbF(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
}
