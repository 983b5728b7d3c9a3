/*
 * Compares, titles and serialises one history entry. The two JSON functions are a pair: what
 * toJson writes, fromJson reads back, and it refuses a value as a whole instead of filling gaps
 * with defaults, so a caller gets a complete entry or none. Dates go out and come in with whole
 * seconds, so an entry that held milliseconds in memory no longer equals its reloaded self.
 */
#include "KivOCR/TextGrab/OCRHistoryItem.h"

#include "KivOCR/OCRText.h"
#include "Platform/Numbers.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

bool OCRHistoryItem::operator==(const OCRHistoryItem& other) const
{
    return id == other.id && date == other.date && text == other.text && kind == other.kind
        && appName == other.appName && lineCount == other.lineCount;
}

QString OCRHistoryItem::preview() const
{
    // A "\r\n" pair splits into two breaks with an empty piece between them, which SkipEmptyParts
    // drops. Text without any piece falls back to itself.
    static const QRegularExpression breaks(
        QStringLiteral("[\\n\\x{000B}\\x{000C}\\r\\x{0085}\\x{2028}\\x{2029}]"));
    const QStringList pieces = text.split(breaks, Qt::SkipEmptyParts);
    QString first = pieces.isEmpty() ? text : pieces.first();
    int start = 0;
    int end = static_cast<int>(first.size());
    while (start < end && (first[start] == u' ' || first[start] == u'\t'))
        ++start;
    while (end > start && (first[end - 1] == u' ' || first[end - 1] == u'\t'))
        --end;
    first = first.mid(start, end - start);
    // Characters as the user sees them, so that a cut never splits a letter from its marks.
    const std::vector<int> bounds = OCRText::characterBoundaries(first);
    const int count = static_cast<int>(bounds.size()) - 1;
    if (count <= 60)
        return first;
    // With 61 characters, bounds[59] is where the 59th ends; the ellipsis then makes 60. Exactly
    // 60 characters are returned uncut above.
    return first.left(bounds[59]) + QStringLiteral("…");
}

QJsonObject OCRHistoryItem::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), UuidText::text(id));
    object.insert(QStringLiteral("date"), date.toUTC().toString(Qt::ISODate));
    object.insert(QStringLiteral("text"), text);
    object.insert(QStringLiteral("kind"), rawValue(kind));
    if (appName)
        object.insert(QStringLiteral("appName"), *appName);
    object.insert(QStringLiteral("lineCount"), lineCount);
    return object;
}

std::optional<OCRHistoryItem> OCRHistoryItem::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue date = object.value(QStringLiteral("date"));
    const QJsonValue text = object.value(QStringLiteral("text"));
    const QJsonValue kind = object.value(QStringLiteral("kind"));
    const QJsonValue lineCount = object.value(QStringLiteral("lineCount"));
    if (!id.isString() || !date.isString() || !text.isString() || !kind.isString() || !lineCount.isDouble())
        return std::nullopt;
    OCRHistoryItem item;
    const std::optional<QUuid> uuid = UuidText::parse(id.toString());
    if (!uuid)
        return std::nullopt;
    item.id = *uuid;
    item.date = QDateTime::fromString(date.toString(), Qt::ISODateWithMs);
    if (!item.date.isValid())
        return std::nullopt;
    // Written to the second: a fraction read from an edited file ("05:06.07" is a fraction of a minute)
    // is dropped here, so that the item reads the same after the next save.
    item.date = item.date.addMSecs(-item.date.time().msec());
    const QString kindText = kind.toString();
    const std::optional<OCRHistoryKind> parsed = fromRaw<OCRHistoryKind>(QStringView(kindText));
    if (!parsed)
        return std::nullopt;
    item.kind = *parsed;
    item.text = text.toString();
    // JSON numbers arrive as doubles: 3 passes, 2.5 fails the trunc test, -1 and 3e9 fail the
    // range test. The negated form refuses NaN as well.
    const double lines = lineCount.toDouble();
    // Checked before the conversion: a number past the range of int has no int value at all.
    if (!(lines >= 0 && lines <= std::numeric_limits<int>::max()) || std::trunc(lines) != lines)
        return std::nullopt;
    item.lineCount = static_cast<int>(lines);
    // The one optional key: missing and null both leave appName unset, while a number or an object
    // refuses the whole entry.
    const QJsonValue app = object.value(QStringLiteral("appName"));
    if (app.isString())
        item.appName = app.toString();
    else if (!app.isUndefined() && !app.isNull())
        return std::nullopt;
    return item;
}
