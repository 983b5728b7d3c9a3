#pragma once

#include "KivKit/Uploads/UploadError.h"
#include "KivShell/Uploads/SigV4.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;

// One request to the store and the reading of its answer, shared by uploads, tests and deletions.
namespace UploaderAnswer {

// Sends the request with exactly the signed headers: no cookies, no cache, redirects not followed,
// 60 s without progress or 600 s in all abort it. The reply belongs to the caller.
QNetworkReply* start(QNetworkAccessManager& session, const QString& method, const QUrl& url,
    const SigV4::Headers& headers, const QByteArray& body, int transferTimeoutMs, int totalTimeoutMs);

// The text between the first "<tag>" and the first "</tag>" after it, unchanged (no trimming, no
// entity decoding); none when either is missing.
std::optional<QString> xmlValue(const QString& body, const QString& tag);

struct Answer {
    // The HTTP status; 0 when no HTTP answer arrived.
    int status = 0;
    // None for a status of 200…299; else `http` with the body's Code and Message, or `network`.
    std::optional<UploadError> failure;
};
Answer read(QNetworkReply* reply);
// The user's words for a connection that gave no HTTP answer.
QString networkErrorText(QNetworkReply::NetworkError error, const QString& systemText);
// The answer of an HTTP status and the body the store sent with it.
Answer fromHttp(int status, const QByteArray& body);

} // namespace UploaderAnswer
