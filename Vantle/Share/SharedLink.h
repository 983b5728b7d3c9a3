#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// A link the user created on the share service, as kept in "shared-links.json".
struct SharedLink {
    QString id;
    QString url;
    // The bare image (the link itself when the service gave none); stored, not shown.
    QString imageUrl;
    // Authorises deleting the link on the service; sent back only in the delete request.
    QString deleteToken;
    QDateTime createdAt;
    // None: kept until deleted.
    std::optional<QDateTime> expiresAt;

    bool operator==(const SharedLink&) const = default;

    // Expired when it has an end of life that is not later than `now`.
    bool isExpired(const QDateTime& now = QDateTime::currentDateTimeUtc()) const;

    // "id", "url", "imageUrl", "deleteToken", "createdAt" and, when present, "expiresAt" (UTC,
    // whole seconds).
    QJsonObject toJson() const;
    static std::optional<SharedLink> fromJson(const QJsonValue& value);
    // The link the share service's answer describes, created `now`; none when the answer lacks the
    // id, the link or the delete token.
    static std::optional<SharedLink> fromServiceAnswer(const QJsonObject& json, const QDateTime& now);
};
