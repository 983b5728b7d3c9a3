/*
 * Converts an upload record to a JSON object and back. Reading is all or nothing: a required field
 * that is absent, of the wrong type or unparsable rejects the whole record, so a caller never
 * receives a half-filled one. The thumbnail path alone may be absent.
 */
#include "KivShell/Uploads/UploadRecord.h"

#include "KivKit/Formats/InternetDate.h"
#include "Platform/Numbers.h"

QJsonObject UploadRecord::toJson() const
{
    QJsonObject object {
        { QStringLiteral("id"), UuidText::text(id) },
        { QStringLiteral("link"), QString::fromUtf8(link.toEncoded()) },
        { QStringLiteral("key"), key },
        { QStringLiteral("bucket"), bucket },
        { QStringLiteral("endpoint"), endpoint },
        { QStringLiteral("fileName"), fileName },
        { QStringLiteral("date"), InternetDate::format(date) },
    };
    // The entry is left out rather than written as null, which fromJson would refuse.
    if (thumbPath)
        object.insert(QStringLiteral("thumbPath"), *thumbPath);
    return object;
}

std::optional<UploadRecord> UploadRecord::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    for (const char* required : { "id", "link", "key", "bucket", "endpoint", "fileName", "date" }) {
        // A missing entry is not a string either, so one test covers both cases. Empty texts pass
        // here.
        if (!object.value(QLatin1String(required)).isString())
            return std::nullopt;
    }
    const std::optional<QUuid> id = UuidText::parse(object.value(QStringLiteral("id")).toString());
    // Kept as it reads back after a save: a link whose encoding changes once (a "#" inside its
    // fragment becomes "%23") would otherwise no longer equal itself after the next write.
    const QUrl link = QUrl::fromEncoded(
        QUrl::fromEncoded(object.value(QStringLiteral("link")).toString().toUtf8(), QUrl::StrictMode)
            .toEncoded(),
        QUrl::StrictMode);
    const std::optional<QDateTime> date
        = InternetDate::parse(object.value(QStringLiteral("date")).toString());
    // An empty link is invalid, and one without a scheme, such as "a/b.png", is relative; both are
    // refused.
    if (!id || !link.isValid() || link.isRelative() || !date)
        return std::nullopt;
    const QJsonValue thumb = object.value(QStringLiteral("thumbPath"));
    if (!thumb.isUndefined() && !thumb.isString())
        return std::nullopt;
    // Values are matched by position, so swapping two neighbouring texts would still compile.
    return UploadRecord {
        *id,
        link,
        object.value(QStringLiteral("key")).toString(),
        object.value(QStringLiteral("bucket")).toString(),
        object.value(QStringLiteral("endpoint")).toString(),
        object.value(QStringLiteral("fileName")).toString(),
        *date,
        thumb.isString() ? std::optional<QString>(thumb.toString()) : std::nullopt,
    };
}
