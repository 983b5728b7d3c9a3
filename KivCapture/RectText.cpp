/*
 * Turns a rectangle into braced text and back. Reading checks the punctuation with one pattern,
 * then each of the four numbers in turn, so a text is accepted whole or not at all.
 */
#include "KivCapture/RectText.h"

#include "Platform/Numbers.h"

#include <QRegularExpression>

#include <cmath>

namespace RectText {

QString format(const QRectF& rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(Numbers::formatShortest(rect.x()), Numbers::formatShortest(rect.y()),
            Numbers::formatShortest(rect.width()), Numbers::formatShortest(rect.height()));
}

std::optional<QRectF> parse(const QString& text)
{
    static const QRegularExpression shape(
        QStringLiteral(R"(^\s*\{\s*\{([^{},]+),([^{},]+)\}\s*,\s*\{([^{},]+),([^{},]+)\}\s*\}\s*$)"));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    double values[4] = {};
    for (int i = 0; i < 4; ++i) {
        // The pattern takes any run without braces or commas as a number, so whether it is one is
        // decided here.
        const std::optional<double> value = Numbers::parseReal(match.captured(i + 1).trimmed());
        if (!value || !std::isfinite(*value))
            return std::nullopt;
        values[i] = *value;
    }
    return QRectF(values[0], values[1], values[2], values[3]);
}

} // namespace RectText
