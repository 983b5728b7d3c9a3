/*
 * Builds icon pieces: symbol names, circles and rounded rectangles written out as SVG path data.
 * The shapes pass their coordinates through number(), so the text reads back to exactly the same
 * doubles. Each shape is either filled or stroked, not both.
 */
#include "KivKit/UI/SVGPiece.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

// Holds a name and no path, so isDrawable() is false.
SVGPiece SVGPiece::symbolPiece(const QString& name)
{
    SVGPiece piece;
    piece.stroke = false;
    piece.symbol = name;
    return piece;
}

QString SVGPiece::number(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    // Shortest round-trip digits and their decimal exponent.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    // to_chars writes no terminating zero, so the string is built from the end pointer it returns.
    const std::string text(buffer, result.ptr);
    const auto ePos = text.find('e');
    std::string mantissa = text.substr(0, ePos);
    const int exponent = std::atoi(text.c_str() + ePos + 1);
    const bool negative = mantissa.front() == '-';
    if (negative)
        mantissa.erase(0, 1);
    std::string digits;
    for (char c : mantissa) {
        if (c != '.')
            digits.push_back(c);
    }

    std::string out;
    const double magnitude = std::fabs(value);
    // Within this range the point is placed by hand from the digits and the exponent: 1200 has
    // digits "12" and exponent 3, giving "1200.0"; 12.5 gives "12.5"; 0.05 has exponent -2, so one
    // zero goes before the 5.
    if (magnitude >= 1e-4 && magnitude < 9007199254740992.0) { // 2^53: plain decimal below it
        if (exponent >= 0) {
            const auto intDigits = static_cast<size_t>(exponent) + 1;
            if (digits.size() <= intDigits) {
                out = digits + std::string(intDigits - digits.size(), '0') + ".0";
            } else {
                out = digits.substr(0, intDigits) + '.' + digits.substr(intDigits);
            }
        } else {
            out = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        }
    } else {
        // Outside it the exponent form is kept with at least two exponent digits: 1e20 becomes
        // "1e+20" and 1.5e-7 becomes "1.5e-07".
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += '.' + digits.substr(1);
        char exp[16];
        std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += exp;
    }
    if (negative)
        out.insert(out.begin(), '-');
    return QString::fromLatin1(out.c_str());
}

// Starts at the leftmost point, goes 2r to the right below the centre and back above it. Two
// halves are needed because an arc that ends where it starts has no defined centre.
SVGPiece SVGPiece::circle(double cx, double cy, double r, bool fill)
{
    const QString rs = number(r);
    const QString d = QStringLiteral("M%1 %2 a%3 %3 0 1 0 %4 0 a%3 %3 0 1 0 %5 0 Z")
                          .arg(number(cx - r), number(cy), rs, number(2 * r), number(-2 * r));
    return SVGPiece(d, fill, !fill);
}

SVGPiece SVGPiece::roundedRect(double x, double y, double w, double h, double radius, bool fill)
{
    // For a 20 by 10 rectangle and radius 8 this gives 5, so the vertical edges shrink to length 0
    // and the ends are half circles. A negative radius falls through to the plain rectangle.
    const double g = std::min({ radius, w / 2, h / 2 });
    QString d;
    if (g > 0) {
        const QString gs = number(g);
        const QString ng = number(-g);
        const QString arc = QStringLiteral("a%1 %1 0 0 1 ").arg(gs);
        d = QStringList {
            QStringLiteral("M%1 %2").arg(number(x + g), number(y)),
            QStringLiteral("h%1").arg(number(w - 2 * g)),
            arc + gs + ' ' + gs,
            QStringLiteral("v%1").arg(number(h - 2 * g)),
            arc + ng + ' ' + gs,
            QStringLiteral("h%1").arg(number(-(w - 2 * g))),
            arc + ng + ' ' + ng,
            QStringLiteral("v%1").arg(number(-(h - 2 * g))),
            arc + gs + ' ' + ng,
            QStringLiteral("Z"),
        }.join(QLatin1Char(' '));
    } else {
        d = QStringLiteral("M%1 %2 h%3 v%4 h%5 Z")
                .arg(number(x), number(y), number(w), number(h), number(-w));
    }
    return SVGPiece(d, fill, !fill);
}
