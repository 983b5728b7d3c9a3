/*
 * Builds the AWS Signature Version 4 headers of a request. sign runs the whole chain: the date
 * gives a timestamp and a day, and the timestamp and payload hash join the headers. Method, path,
 * query and headers then form the canonical request, whose hash goes into the string to sign. A
 * key derived from the secret signs that string, and the result ends up in the Authorization
 * header. Both sides must arrive at the same bytes, so order, letter case and separators matter
 * throughout.
 */
#include "KivShell/Uploads/SigV4.h"

#include "Platform/Digest.h"

#include <algorithm>

namespace SigV4 {

namespace SigV4Local {

// Plain range checks keep the result independent of the locale. Bytes of multi-byte UTF-8
// characters fail them whether char is signed or not.
bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

// The value must lie in 0 to 99: 7 gives "07", but 100 would give ":0".
void appendTwoDigits(QString& out, int value)
{
    out += QLatin1Char(char('0' + value / 10));
    out += QLatin1Char(char('0' + value % 10));
}

// Blanks and tabs collapsed to one blank and trimmed; line breaks are not separators.
QString collapseBlanks(const QString& value)
{
    QString out;
    out.reserve(value.size());
    bool pendingBlank = false;
    for (const QChar c : value) {
        if (c == u' ' || c == u'\t') {
            // A run of blanks is only remembered here and written once another character follows.
            // Leading blanks are dropped because the output is still empty, trailing ones because
            // nothing follows: "  a \t b " becomes "a b".
            pendingBlank = !out.isEmpty();
            continue;
        }
        if (pendingBlank)
            out += QLatin1Char(' ');
        pendingBlank = false;
        out += c;
    }
    return out;
}

// The signing key changes only with the day, the region, the service and the secret: derived once
// for a run of requests on this thread instead of four HMACs for each of them.
QByteArray cachedSigningKey(
    const QString& secretKey, const QString& dateStamp, const QString& region, const QString& service)
{
    struct Derived {
        QString secretKey;
        QString dateStamp;
        QString region;
        QString service;
        QByteArray key;
    };
    thread_local Derived last;
    if (last.key.isEmpty() || last.dateStamp != dateStamp || last.region != region || last.service != service
        || last.secretKey != secretKey)
        last = Derived { secretKey, dateStamp, region, service,
            signingKey(secretKey, dateStamp, region, service) };
    return last.key;
}

} // namespace SigV4Local

QString uriEncode(const QString& text, bool encodeSlash)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    // Encoding works on bytes, not characters, so "é" becomes "%C3%A9".
    const QByteArray bytes = text.toUtf8();
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        if (SigV4Local::isUnreserved(c) || (c == '/' && !encodeSlash)) {
            out += QLatin1Char(c);
            continue;
        }
        // Plain char may be negative, and shifting it would index before the digit table.
        const auto byte = static_cast<unsigned char>(c);
        out += QLatin1Char('%');
        out += QLatin1Char(digits[byte >> 4]);
        out += QLatin1Char(digits[byte & 0xF]);
    }
    return out;
}

AmzDate amzDate(const QDateTime& date)
{
    // Converted first, because near midnight the local day can differ from the UTC day that the
    // signature is bound to.
    const QDateTime utc = date.toUTC();
    const QDate day = utc.date();
    const QTime time = utc.time();
    QString text;
    text.reserve(16);
    const int year = day.year();
    // The year is written in two halves: 2013 gives "20" and then "13".
    SigV4Local::appendTwoDigits(text, (year / 100) % 100);
    SigV4Local::appendTwoDigits(text, year % 100);
    SigV4Local::appendTwoDigits(text, day.month());
    SigV4Local::appendTwoDigits(text, day.day());
    text += QLatin1Char('T');
    SigV4Local::appendTwoDigits(text, time.hour());
    SigV4Local::appendTwoDigits(text, time.minute());
    SigV4Local::appendTwoDigits(text, time.second());
    text += QLatin1Char('Z');
    // The day is cut from the timestamp itself, so the credential scope and the timestamp cannot
    // disagree.
    return AmzDate { text, text.left(8) };
}

QString canonicalQuery(const QueryPairs& query)
{
    QList<std::pair<QString, QString>> encoded;
    encoded.reserve(query.size());
    // Encoding comes before sorting because it changes the order: "é" sorts after "~" as text, but
    // its encoded form starts with "%" and sorts before it. Repeated names are kept and ordered by
    // value, and an empty value still gets its "=".
    for (const auto& [name, value] : query)
        encoded.append({ uriEncode(name, true), uriEncode(value, true) });
    // Ordinal order of the encoded texts (all ASCII after encoding).
    std::sort(encoded.begin(), encoded.end());
    QStringList pairs;
    pairs.reserve(encoded.size());
    for (const auto& [name, value] : encoded)
        pairs << name + QLatin1Char('=') + value;
    return pairs.join(QLatin1Char('&'));
}

CanonicalHeaders canonicalHeaders(const QString& host, const Headers& headers)
{
    // QString's operator< is ordinal on UTF-16 units, which is byte order for header names.
    QMap<QString, QString> canonical;
    canonical.insert(QStringLiteral("host"), host);
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        canonical.insert(it.key().toLower(), SigV4Local::collapseBlanks(it.value()));
    CanonicalHeaders result;
    QStringList names;
    names.reserve(canonical.size());
    // One pass over the sorted map fills both texts, so the signed names stand in the same order
    // as the header lines.
    for (auto it = canonical.cbegin(); it != canonical.cend(); ++it) {
        result.text += it.key() + QLatin1Char(':') + it.value() + QLatin1Char('\n');
        names << it.key();
    }
    result.signedHeaders = names.join(QLatin1Char(';'));
    return result;
}

QString canonicalRequest(const QString& method, const QString& canonicalURI,
    const QString& canonicalQueryText, const CanonicalHeaders& headers, const QString& payloadHash)
{
    const QChar lf = QLatin1Char('\n');
    // The header text already ends with a line feed; the one added after it makes the empty line
    // that the format requires before the signed names. The path is taken as given and must
    // already be encoded.
    return method.toUpper() + lf + (canonicalURI.isEmpty() ? QStringLiteral("/") : canonicalURI) + lf
        + canonicalQueryText + lf + headers.text + lf + headers.signedHeaders + lf + payloadHash;
}

QString credentialScope(const QString& dateStamp, const QString& region, const QString& service)
{
    // For example "20130524/us-east-1/s3/aws4_request". sign uses this same text in the string to
    // sign and in the credential.
    return dateStamp + QLatin1Char('/') + region + QLatin1Char('/') + service
        + QStringLiteral("/aws4_request");
}

QString stringToSign(const QString& amzDateText, const QString& scope, const QString& canonicalRequestText)
{
    const QChar lf = QLatin1Char('\n');
    // Only the hash of the canonical request is signed, so a single differing byte in it changes
    // the signature.
    return QStringLiteral("AWS4-HMAC-SHA256") + lf + amzDateText + lf + scope + lf
        + sha256Hex(canonicalRequestText.toUtf8());
}

QByteArray signingKey(
    const QString& secretKey, const QString& dateStamp, const QString& region, const QString& service)
{
    // Each raw 32-byte result is the key of the next step, never its hex form. The order day,
    // region, service is fixed, and the final key is valid only for that combination.
    const QByteArray date = hmac(QByteArray("AWS4") + secretKey.toUtf8(), dateStamp);
    const QByteArray inRegion = hmac(date, region);
    const QByteArray inService = hmac(inRegion, service);
    return hmac(inService, QStringLiteral("aws4_request"));
}

QByteArray hmac(QByteArrayView key, const QString& message)
{
    return Digest::hmacSha256(key, message.toUtf8());
}

QString hex(QByteArrayView bytes)
{
    // toHex writes lower-case digits, so a 32-byte digest becomes 64 characters.
    return QString::fromLatin1(bytes.toByteArray().toHex());
}

QString sha256Hex(QByteArrayView bytes)
{
    return hex(Digest::sha256(bytes));
}

Signed sign(const QString& method, const QString& host, const QString& canonicalURI, const QueryPairs& query,
    const Headers& headers, const QString& payloadHash, const QString& accessKey, const QString& secretKey,
    const QString& region, const QString& service, const QDateTime& date)
{
    const AmzDate when = amzDate(date);
    Signed result;
    result.headers = headers;
    // Both headers go in before the canonical headers are built, so they are covered by the
    // signature. The payload hash here must equal the one that closes the canonical request.
    result.headers.insert(QStringLiteral("x-amz-date"), when.amzDate);
    result.headers.insert(QStringLiteral("x-amz-content-sha256"), payloadHash);

    const CanonicalHeaders canonical = canonicalHeaders(host, result.headers);
    result.canonicalRequest
        = canonicalRequest(method, canonicalURI, canonicalQuery(query), canonical, payloadHash);
    const QString scope = credentialScope(when.dateStamp, region, service);
    result.stringToSign = stringToSign(when.amzDate, scope, result.canonicalRequest);
    result.signature = hex(Digest::hmacSha256(
        signingKey(secretKey, when.dateStamp, region, service), result.stringToSign.toUtf8()));
    // Added last, since it contains the signature and so cannot be part of what was signed.
    result.headers.insert(QStringLiteral("Authorization"),
        QStringLiteral("AWS4-HMAC-SHA256 Credential=") + accessKey + QLatin1Char('/') + scope
            + QStringLiteral(",SignedHeaders=") + canonical.signedHeaders + QStringLiteral(",Signature=")
            + result.signature);
    return result;
}

} // namespace SigV4
