/*
 * Carries a colour held as four doubles to and from QColor and JSON, supplies the default mark
 * colour and hashes colours for use as keys.
 */
#include "KivEditor/RGBA.h"

#include "KivKit/UI/Theme.h"

RGBA RGBA::fromColor(const QColor& color)
{
    if (!color.isValid())
        return { 1, 0, 0, 1 };
    const QColor srgb = color.spec() == QColor::Rgb ? color : color.toRgb();
    if (!srgb.isValid())
        return { 1, 0, 0, 1 };
    // From the 16-bit components in double precision, so that a colour made from 8-bit values
    // gives exactly n/255 (59/255 stays 59/255).
    if (srgb.spec() == QColor::Rgb) {
        // An 8-bit n is held as n × 257 and 65535 is 255 × 257, so 59 becomes 15163 and divides
        // back to 59/255.
        const QRgba64 c = srgb.rgba64();
        return { c.red() / 65535.0, c.green() / 65535.0, c.blue() / 65535.0, c.alpha() / 65535.0 };
    }
    return { srgb.redF(), srgb.greenF(), srgb.blueF(), srgb.alphaF() };
}

const RGBA& RGBA::defaultColor()
{
    static const RGBA value = fromColor(Theme::nsMarkRed());
    return value;
}

// Going through QColor and back can lose precision: 0.5 is stored as 32768 of 65535 and returns as
// about 0.500008, which no longer compares equal.
QColor RGBA::color() const
{
    return QColor::fromRgbF(
        static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a));
}

QJsonObject RGBA::toJson() const
{
    return QJsonObject { { QStringLiteral("r"), r }, { QStringLiteral("g"), g }, { QStringLiteral("b"), b },
        { QStringLiteral("a"), a } };
}

std::optional<RGBA> RGBA::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue r = object.value(QStringLiteral("r"));
    const QJsonValue g = object.value(QStringLiteral("g"));
    const QJsonValue b = object.value(QStringLiteral("b"));
    const QJsonValue a = object.value(QStringLiteral("a"));
    // A missing key reads as undefined and fails here, as does a number in quotes; ranges are not
    // checked, so 2 passes unchanged.
    if (!r.isDouble() || !g.isDouble() || !b.isDouble() || !a.isDouble())
        return std::nullopt;
    return RGBA(r.toDouble(), g.toDouble(), b.toDouble(), a.toDouble());
}

// Must agree with operator==: equal colours need equal hashes.
size_t qHash(const RGBA& color, size_t seed) noexcept
{
    // +0.0 folds -0 into 0, which compare equal.
    return qHashMulti(seed, color.r + 0.0, color.g + 0.0, color.b + 0.0, color.a + 0.0);
}
