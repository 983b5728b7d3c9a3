#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <utility>

// AWS Signature Version 4 for requests to an S3-compatible store, header-based: each step of the
// process is callable alone so that every intermediate text can be checked. Pure functions; any thread.
namespace SigV4 {

// Header names as they will be sent → values. Ordered, so that signing never depends on hashing.
using Headers = QMap<QString, QString>;
using QueryPairs = QList<std::pair<QString, QString>>;

// SHA-256 of empty input, the payload hash of requests without a body.
inline constexpr QLatin1String emptyPayloadHash {
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"
};

// Percent-encodes the UTF-8 bytes: A–Z a–z 0–9 - . _ ~ stay, "/" stays unless `encodeSlash`,
// everything else becomes %XX with upper-case hex digits.
QString uriEncode(const QString& text, bool encodeSlash);

struct AmzDate {
    QString amzDate; // "20130524T000000Z"
    QString dateStamp; // "20130524", always the same UTC day
};
AmzDate amzDate(const QDateTime& date);

// Names and values encoded (slash too), sorted by name then value, joined as name=value with "&".
QString canonicalQuery(const QueryPairs& query);

struct CanonicalHeaders {
    QString text; // "name:value\n" per header, names lower case in ordinal order
    QString signedHeaders; // the names joined with ";"
};
// The host under "host", then every header with its name lowered and its value's blanks and tabs
// collapsed and trimmed (line breaks are kept); a later name replaces an earlier equal one.
CanonicalHeaders canonicalHeaders(const QString& host, const Headers& headers);

QString canonicalRequest(const QString& method, const QString& canonicalURI,
    const QString& canonicalQueryText, const CanonicalHeaders& headers, const QString& payloadHash);
QString credentialScope(const QString& dateStamp, const QString& region, const QString& service);
QString stringToSign(const QString& amzDateText, const QString& scope, const QString& canonicalRequestText);
QByteArray signingKey(
    const QString& secretKey, const QString& dateStamp, const QString& region, const QString& service);

QByteArray hmac(QByteArrayView key, const QString& message);
QString hex(QByteArrayView bytes);
// Lower-case hex SHA-256 of the bytes.
QString sha256Hex(QByteArrayView bytes);

struct Signed {
    // The caller's headers plus "x-amz-date", "x-amz-content-sha256" and "Authorization". The host
    // is signed but not among them: the request's URL carries it.
    Headers headers;
    QString canonicalRequest;
    QString stringToSign;
    QString signature;
};

Signed sign(const QString& method, const QString& host, const QString& canonicalURI, const QueryPairs& query,
    const Headers& headers, const QString& payloadHash, const QString& accessKey, const QString& secretKey,
    const QString& region, const QString& service, const QDateTime& date);

} // namespace SigV4
