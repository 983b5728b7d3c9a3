#pragma once

#include "KivKit/Uploads/Keychain.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class AppSettings;

// The user's S3-compatible store as one value: seven settings and the secret from the keyring.
// Every operation but current() and read() is a pure function of the value (any thread).
struct S3Config {
    QString endpoint;
    QString bucket;
    QString region;
    QString accessKey;
    // Lives only in the keyring (account "s3.secret"), never in the settings.
    QString secretKey;
    QString prefix;
    QString publicBase;
    bool pathStyle = true;

    bool operator==(const S3Config&) const = default;

    // Where one request goes.
    struct Target {
        QUrl url;
        // The signed host header: lower case, with the bucket label in virtual-host style and the
        // port unless it is the scheme's default.
        QString host;
        // The percent-encoded path, always starting with "/"; the URL carries it byte for byte.
        QString canonicalURI;
        bool operator==(const Target&) const = default;
    };

    static inline const QString secretAccount = QStringLiteral("s3.secret");
    static inline const QString defaultRegion = QStringLiteral("us-east-1");

    // The configuration the settings hold now, without the secret (which only the keyring has).
    // Main thread.
    static S3Config fromSettings(const AppSettings& settings);
    // The configuration the settings and the keyring hold now: the settings now, the secret from
    // the keyring off the GUI thread; `done` runs on the main thread with the keyring's answer (a
    // keyring that fails leaves the secret empty). Main thread.
    static void current(std::function<void(S3Config, Keychain::Status)> done);
    // The same from other settings and keyring account, blocking on the keyring: never on the GUI
    // thread (tests keep their account apart).
    static S3Config read(const AppSettings& settings, const QString& account);

    // Whether uploads, tests and deletions may be attempted.
    bool isConfigured() const;
    // The same leaving the secret aside: the store is described, the secret may still be missing.
    bool hasStore() const;

    // "yyyy-MM-dd-HHmmss-xxxxxx.ext" in local time with six random characters of
    // "abcdefghijkmnpqrstuvwxyz23456789".
    static QString objectName(const QString& ext, const QDateTime& date);
    // The name under the trimmed prefix (leading slashes dropped, one slash added when missing).
    QString objectKey(const QString& name) const;

    // The request address of a key (the empty key: the bucket itself); none when the endpoint is
    // not an http or https address with a host, or a virtual-host bucket is no valid host name.
    std::optional<Target> target(const QString& key) const;
    // The link handed to the user for a key: under the public base, else the request address.
    std::optional<QUrl> publicURL(const QString& key) const;

    // The endpoint used when the endpoint setting is blank.
    static QString regionalEndpoint(const QString& region);
    // Empty after trimming white space and line breaks.
    static bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }
};
