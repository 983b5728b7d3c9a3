/*
 * Turns a shared link into JSON and back, and builds one from the share service's answer. The two
 * readers differ in strictness: fromJson rejects a stored entry when one of its known fields has
 * the wrong type, while fromServiceAnswer insists on three fields and has a fallback for the
 * others.
 */
#include "Vantle/Share/SharedLink.h"

#include "KivKit/Formats/InternetDate.h"

bool SharedLink::isExpired(const QDateTime& now) const
{
    // The end itself counts as expired: for an end of 12:00:00, the link is alive at 11:59:59 and
    // expired at 12:00:00.
    return expiresAt && *expiresAt <= now;
}

QJsonObject SharedLink::toJson() const
{
    QJsonObject object {
        { QStringLiteral("id"), id },
        { QStringLiteral("url"), url },
        { QStringLiteral("imageUrl"), imageUrl },
        { QStringLiteral("deleteToken"), deleteToken },
        { QStringLiteral("createdAt"), InternetDate::format(createdAt) },
    };
    if (expiresAt)
        object.insert(QStringLiteral("expiresAt"), InternetDate::format(*expiresAt));
    return object;
}

std::optional<SharedLink> SharedLink::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    for (const char* required : { "id", "url", "imageUrl", "deleteToken", "createdAt" }) {
        if (!object.value(QLatin1String(required)).isString())
            return std::nullopt;
    }
    const std::optional<QDateTime> created
        = InternetDate::parse(object.value(QStringLiteral("createdAt")).toString());
    if (!created)
        return std::nullopt;
    std::optional<QDateTime> expires;
    const QJsonValue end = object.value(QStringLiteral("expiresAt"));
    // Absent or null means the link is kept until deleted. A value that is present but is no
    // readable date rejects the entry, so a damaged end date is not mistaken for no end.
    if (!end.isUndefined() && !end.isNull()) {
        expires = end.isString() ? InternetDate::parse(end.toString()) : std::nullopt;
        if (!expires)
            return std::nullopt;
    }
    // The values are positional, so they have to follow the order in which the fields are
    // declared.
    return SharedLink { object.value(QStringLiteral("id")).toString(),
        object.value(QStringLiteral("url")).toString(), object.value(QStringLiteral("imageUrl")).toString(),
        object.value(QStringLiteral("deleteToken")).toString(), *created, expires };
}

std::optional<SharedLink> SharedLink::fromServiceAnswer(const QJsonObject& json, const QDateTime& now)
{
    const QJsonValue id = json.value(QStringLiteral("id"));
    const QJsonValue url = json.value(QStringLiteral("url"));
    const QJsonValue token = json.value(QStringLiteral("deleteToken"));
    if (!id.isString() || !url.isString() || !token.isString())
        return std::nullopt;
    const QJsonValue image = json.value(QStringLiteral("imageUrl"));
    const QJsonValue expires = json.value(QStringLiteral("expiresAt"));
    // The creation time is the caller's; the answer is not asked for one.
    return SharedLink { id.toString(), url.toString(), image.isString() ? image.toString() : url.toString(),
        token.toString(), now, expires.isString() ? InternetDate::parse(expires.toString()) : std::nullopt };
}
