#pragma once

#include <QColor>
#include <QHashFunctions>

// An opaque sRGB colour, components gamma-encoded and nominally 0…1. Components are stored as
// given (an out-of-range 8-bit value stays out of range); every 8-bit or text form clamps.
struct RGBColor {
    double r = 0;
    double g = 0;
    double b = 0;

    RGBColor() = default;
    constexpr RGBColor(double red, double green, double blue)
        : r(red)
        , g(green)
        , b(blue)
    { }

    // Each integer / 255, not clamped.
    static RGBColor fromBytes(int r8, int g8, int b8) { return { r8 / 255.0, g8 / 255.0, b8 / 255.0 }; }
    static constexpr RGBColor white() { return { 1, 1, 1 }; }
    static constexpr RGBColor black() { return { 0, 0, 0 }; }

    // 0 for a component ≤ 0, else min(c, 1) × 255 rounded half away from zero.
    static int quantize(double component);
    int r8() const { return quantize(r); }
    int g8() const { return quantize(g); }
    int b8() const { return quantize(b); }

    // The colour for drawing, from its 8-bit values.
    QColor qColor() const { return QColor(r8(), g8(), b8()); }

    bool operator==(const RGBColor& other) const { return r == other.r && g == other.g && b == other.b; }
};

// −0.0 and +0.0 hash alike, as they compare equal.
size_t qHash(const RGBColor& color, size_t seed = 0) noexcept;
