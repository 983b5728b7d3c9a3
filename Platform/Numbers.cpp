/*
 * Converts numbers and UUIDs to and from text that does not depend on the user's locale. Parsers
 * trim surrounding white space and return an empty optional for text they cannot read.
 */
#include "Numbers.h"

#include <QLocale>

namespace Numbers {

QString format(double value, int decimals)
{
    return QLocale::c().toString(value, 'f', decimals);
}

QString formatShortest(double value)
{
    return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> parseReal(const QString& text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<qint64> parseInteger(const QString& text)
{
    bool ok = false;
    const qint64 value = QLocale::c().toLongLong(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace Numbers

namespace UuidText {

QString text(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parse(const QString& text)
{
    const QUuid uuid = QUuid::fromString(text.trimmed());
    // Malformed text comes back from fromString as the null UUID, so a well-formed UUID of all
    // zeros is refused too.
    if (uuid.isNull())
        return std::nullopt;
    return uuid;
}

} // namespace UuidText
