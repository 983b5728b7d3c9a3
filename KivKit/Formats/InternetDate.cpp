#include "KivKit/Formats/InternetDate.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace InternetDate {

QString format(const QDateTime& date)
{
    const QDateTime utc = date.toUTC();
    const QDate day = utc.date();
    const QTime time = utc.time();
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02dZ", day.year(), day.month(), day.day(),
        time.hour(), time.minute(), time.second());
}

std::optional<QDateTime> parse(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})[Tt](\\d{2}):(\\d{2}):(\\d{2})(?:([Zz])|([+-])(\\d{2}):(\\d{2}))$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto number = [&](int group) { return match.capturedView(group).toInt(); };
    const QDate day(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6));
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    int offset = 0;
    if (match.capturedLength(7) == 0) {
        const int hours = number(9);
        const int minutes = number(10);
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offset = (hours * 60 + minutes) * 60 * (match.capturedView(8) == u"-" ? -1 : 1);
    }
    const QDateTime local(day, time, QTimeZone(offset));
    if (!local.isValid())
        return std::nullopt;
    // An offset can carry the instant past the years the form can write (10000-01-01 in UTC): it
    // is held at the nearest one that can, so that what is read writes and reads back the same.
    static const QDateTime first(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
    static const QDateTime last(QDate(9999, 12, 31), QTime(23, 59, 59), QTimeZone::utc());
    const QDateTime utc = local.toUTC();
    if (utc < first)
        return first;
    if (utc > last)
        return last;
    return utc;
}

} // namespace InternetDate
