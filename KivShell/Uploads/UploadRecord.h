#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

// One image uploaded to the user's store, as kept in "uploads.json".
struct UploadRecord {
    QUuid id;
    // The public link handed to the user.
    QUrl link;
    QString key;
    // The bucket and endpoint settings at upload time, exactly as stored (untrimmed).
    QString bucket;
    QString endpoint;
    QString fileName;
    QDateTime date;
    // The absolute path of the record's thumbnail, a JPEG in "UploadThumbs".
    std::optional<QString> thumbPath;

    bool operator==(const UploadRecord&) const = default;

    // "id" (upper-case UUID), "link", "key", "bucket", "endpoint", "fileName", "date" (UTC, whole
    // seconds) and "thumbPath" only when there is one.
    QJsonObject toJson() const;
    // None when a required key is missing or has the wrong type, or the id, link or date do not read.
    static std::optional<UploadRecord> fromJson(const QJsonValue& value);
};
