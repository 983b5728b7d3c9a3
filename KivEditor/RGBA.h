#pragma once

#include <QColor>
#include <QHashFunctions>
#include <QJsonObject>
#include <QJsonValue>

#include <optional>

// An sRGB colour of an annotation or a tool style, components nominally 0…1. Compared number for
// number (a NaN component never equals), so it can key hashes and undo comparisons.
struct RGBA {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;

    RGBA() = default;
    RGBA(double r, double g, double b, double a)
        : r(r)
        , g(g)
        , b(b)
        , a(a)
    { }
    explicit RGBA(const QColor& color)
        : RGBA(fromColor(color))
    { }

    // The colour's sRGB components; a colour without sRGB components (an invalid colour) gives
    // opaque pure red.
    static RGBA fromColor(const QColor& color);
    // The default annotation colour: the kit's mark red, computed once per process.
    static const RGBA& defaultColor();

    QColor color() const;

    // {"r", "g", "b", "a"}; all four are required numbers when read.
    QJsonObject toJson() const;
    static std::optional<RGBA> fromJson(const QJsonValue& value);

    bool operator==(const RGBA& other) const
    {
        return r == other.r && g == other.g && b == other.b && a == other.a;
    }
};

size_t qHash(const RGBA& color, size_t seed = 0) noexcept;
