/*
 * Turns a written amount into canonical text or a double, and a double into plain text. normalize
 * strips currency marks and the sign, closes up blank-separated groups, then decides from the dots
 * and commas what is integer and what is fraction; a form that fails a step ends with no value.
 * doubleValue parses what normalize returns, so both accept the same writing apart from digits of
 * other scripts and values out of range. numberText stands apart and goes from a double to text.
 */
#include "KivOCR/TextLayout/NumberNormalizer.h"

#include "KivOCR/OCRText.h"
#include "Platform/Numbers.h"

#include <QRegularExpression>

#include <array>
#include <charconv>
#include <cmath>

namespace NumberNormalizer {

namespace NumberNormalizerLocal {

// Order matters, as the tokens are removed one after the other. With "$" ahead of "US$", "US$5"
// would leave "US5", which is no number.
const std::array<const char16_t*, 13> currencyTokens { u"VNĐ", u"VND", u"vnđ", u"vnd", u"USD", u"US$", u"EUR",
    u"\u20AB", u"\u0111", u"$", u"€", u"£", u"¥" };

const QRegularExpression& spaceGrouped()
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\d{1,3}( \\d{3})+([.,]\\d+)?$"), QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// The text must begin and end with a digit, so "5." and ",5" are refused.
const QRegularExpression& plainNumber()
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\d[\\d.,]*\\d$|^\\d$"), QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

bool allNumeric(const QString& text)
{
    for (const char32_t c : text.toUcs4()) {
        if (!OCRText::isNumeric(c))
            return false;
    }
    return true;
}

bool hasDecimalDigit(const QString& text)
{
    for (const QChar c : text) {
        if (c.isDigit())
            return true;
    }
    return false;
}

} // namespace NumberNormalizerLocal

using namespace NumberNormalizerLocal;

std::optional<QString> normalize(const QString& text, const std::optional<QString>& decimalSeparator)
{
    QString s = OCRText::trimAll(text);
    // The group pattern and the tests below know only the plain blank.
    s.replace(QChar(0x00A0), QLatin1Char(' '));
    if (s.isEmpty() || !hasDecimalDigit(s))
        return std::nullopt;

    // A currency mark shows that the text is an amount, which lifts the limits on a leading "+"
    // and most of those on leading zeros.
    bool currency = false;
    for (const char16_t* token : currencyTokens) {
        const QString t = QString::fromUtf16(token);
        if (s.contains(t)) {
            s.remove(t);
            currency = true;
        }
    }
    s = OCRText::trimBlanks(s);

    bool negative = false;
    bool plus = false;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QChar(0x2212))) {
        s.remove(0, 1);
        negative = true;
    } else if (s.startsWith(QLatin1Char('+'))) {
        s.remove(0, 1);
        plus = true;
    }
    // Taking off the sign can leave a blank in front, as in "- 250".
    s = OCRText::trimBlanks(s);

    // A "+" without currency may begin a phone number. "+12345" and "+1.234.567" go on; "+123456"
    // and anything with a blank inside are refused.
    if (plus && !currency) {
        const bool separated = s.contains(QLatin1Char('.')) || s.contains(QLatin1Char(','));
        if (s.contains(QLatin1Char(' ')) || !(separated || s.size() < 6))
            return std::nullopt;
    }
    if (s.contains(QLatin1Char(' '))) {
        // Blanks are accepted only between groups of three: "1 250 000" becomes "1250000", "12 34"
        // is refused. A leading zero is refused here even with a currency mark.
        if (!spaceGrouped().match(s).hasMatch() || s.startsWith(QLatin1Char('0')))
            return std::nullopt;
        s.remove(QLatin1Char(' '));
    }
    if (!plainNumber().match(s).hasMatch())
        return std::nullopt;

    const bool hasDots = s.contains(QLatin1Char('.'));
    const bool hasCommas = s.contains(QLatin1Char(','));
    QString integer;
    QString fraction;
    if (hasDots && hasCommas) {
        // With both marks present the last one is the decimal mark: "1.234,50" gives integer
        // "1234" and fraction "50".
        const qsizetype mark = std::max(s.lastIndexOf(QLatin1Char('.')), s.lastIndexOf(QLatin1Char(',')));
        integer = s.left(mark);
        integer.remove(QLatin1Char('.'));
        integer.remove(QLatin1Char(','));
        fraction = s.mid(mark + 1);
        if (!currency && integer.size() >= 2 && integer.startsWith(QLatin1Char('0')))
            return std::nullopt;
    } else if (!hasDots && !hasCommas) {
        if (!currency && s.size() >= 2 && s.startsWith(QLatin1Char('0')))
            return std::nullopt;
        integer = s;
    } else {
        const QChar separator = hasDots ? QLatin1Char('.') : QLatin1Char(',');
        const QStringList pieces = s.split(separator);
        // Must come before the grouping case: "0.125" has three digits after its mark, but a lone
        // "0" cannot be a thousands group.
        if (pieces.size() == 2 && pieces.at(0) == QLatin1String("0")) {
            integer = pieces.at(0);
            // A single mark not followed by exactly three digits is a decimal mark, as in "12.5"
            // or "1234,56".
            fraction = pieces.at(1);
        } else if (pieces.size() == 2 && pieces.at(1).size() != 3) {
            if (!currency && pieces.at(0).size() >= 2 && pieces.at(0).startsWith(QLatin1Char('0')))
                return std::nullopt;
            integer = pieces.at(0);
            fraction = pieces.at(1);
        } else {
            // What is left is read as thousands groups: "1.234" is 1234 and "1.234.567" is
            // 1234567, while "1234.567" and "1.23.456" are refused.
            if (pieces.at(0).size() > 3)
                return std::nullopt;
            for (qsizetype i = 1; i < pieces.size(); ++i) {
                if (pieces.at(i).size() != 3)
                    return std::nullopt;
            }
            if (!currency && pieces.at(0).startsWith(QLatin1Char('0')))
                return std::nullopt;
            integer = pieces.join(QString());
        }
    }
    // An empty fraction counts as numeric, so integers pass and get no decimal separator below.
    if (integer.isEmpty() || !allNumeric(integer) || !allNumeric(fraction))
        return std::nullopt;
    QString result = negative ? QStringLiteral("-") : QString();
    result += integer;
    if (!fraction.isEmpty())
        result += decimalSeparator.value_or(QStringLiteral(".")) + fraction;
    return result;
}

std::optional<double> doubleValue(const QString& text)
{
    // The dot is passed explicitly because from_chars reads only that decimal mark, whatever the
    // locale.
    const std::optional<QString> canonical = normalize(text, QStringLiteral("."));
    if (!canonical)
        return std::nullopt;
    const QByteArray bytes = canonical->toLatin1();
    // Digits of other scripts are no C-locale number.
    for (const QChar c : *canonical) {
        if (c.unicode() > 127)
            return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    // The whole text must be used up; a value outside the range of double is an error and gives
    // none.
    if (error != std::errc() || end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

QString numberText(double value)
{
    if (!std::isfinite(value))
        return Numbers::formatShortest(value);
    // The largest finite double has 309 digits before the point, so with its sign it fits in fixed
    // notation.
    char buffer[400];
    // Precision 0 writes 150000 as "150000" with no exponent. Negative zero comes this way too and
    // gives "-0".
    if (value == std::nearbyint(value)) {
        const auto [end, error]
            = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
        if (error == std::errc())
            return QString::fromLatin1(buffer, end - buffer);
    }
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc())
        return Numbers::formatShortest(value);
    return QString::fromLatin1(buffer, end - buffer);
}

} // namespace NumberNormalizer
