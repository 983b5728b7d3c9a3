// The store configuration: completeness, object names and keys, request targets and public links.
#include "KivShell/Uploads/S3Config.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/Uploads/Keychain.h"
#include "Platform/UserDefaults.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>
#include <gtest/gtest.h>

namespace S3ConfigTestLocal {

S3Config config(const QString& endpoint, const QString& bucket, bool pathStyle = true)
{
    S3Config c;
    c.endpoint = endpoint;
    c.bucket = bucket;
    c.region = QStringLiteral("us-east-1");
    c.accessKey = QStringLiteral("AK");
    c.secretKey = QStringLiteral("S");
    c.pathStyle = pathStyle;
    return c;
}

TEST(S3ConfigTest, TargetTable)
{
    struct Case {
        const char* name;
        S3Config config;
        QString key;
        // Empty: no target.
        QString url;
        QString host;
        QString canonicalURI;
    };
    const QList<Case> cases {
        { "host with port, no scheme", config(QStringLiteral("Store.Local:9000"), QStringLiteral("shots")),
            QStringLiteral("a b/c.png"), QStringLiteral("https://store.local:9000/shots/a%20b/c.png"),
            QStringLiteral("store.local:9000"), QStringLiteral("/shots/a%20b/c.png") },
        { "HTTP in capitals, default port and base path",
            config(QStringLiteral("HTTP://h:80/base//"), QStringLiteral("shots")), QString(),
            QStringLiteral("http://h/base/shots"), QStringLiteral("h"), QStringLiteral("/base/shots") },
        { "https on 443, virtual host",
            config(QStringLiteral("https://H:443"), QStringLiteral("My.Bucket"), false),
            QStringLiteral("x.png"), QStringLiteral("https://my.bucket.h/x.png"),
            QStringLiteral("my.bucket.h"), QStringLiteral("/x.png") },
        { "virtual host, empty key", config(QStringLiteral("https://h/base/"), QStringLiteral("b"), false),
            QString(), QStringLiteral("https://b.h/base/"), QStringLiteral("b.h"), QStringLiteral("/base/") },
        { "http on 443 keeps its port", config(QStringLiteral("http://h:443"), QStringLiteral("b")),
            QStringLiteral("k"), QStringLiteral("http://h:443/b/k"), QStringLiteral("h:443"),
            QStringLiteral("/b/k") },
        { "path-style bucket with a slash", config(QStringLiteral("h"), QStringLiteral("a/b")),
            QStringLiteral("k/l"), QStringLiteral("https://h/a%2Fb/k/l"), QStringLiteral("h"),
            QStringLiteral("/a%2Fb/k/l") },
        { "trimmed endpoint and bucket",
            config(QStringLiteral("  http://127.0.0.1:9000 \n"), QStringLiteral(" b ")),
            QStringLiteral("x$y.png"), QStringLiteral("http://127.0.0.1:9000/b/x%24y.png"),
            QStringLiteral("127.0.0.1:9000"), QStringLiteral("/b/x%24y.png") },
        { "reserved characters stay encoded in the URL", config(QStringLiteral("h"), QStringLiteral("b")),
            QStringLiteral("(a)!*'[]^é.png"),
            QStringLiteral("https://h/b/%28a%29%21%2A%27%5B%5D%5E%C3%A9.png"), QStringLiteral("h"),
            QStringLiteral("/b/%28a%29%21%2A%27%5B%5D%5E%C3%A9.png") },
        { "user, query and fragment dropped",
            config(QStringLiteral("https://u:p@h/p?q=1#f"), QStringLiteral("b")), QStringLiteral("k"),
            QStringLiteral("https://h/p/b/k"), QStringLiteral("h"), QStringLiteral("/p/b/k") },
        { "no host", config(QStringLiteral("https://"), QStringLiteral("b")), QStringLiteral("k"), {}, {},
            {} },
        { "file scheme refused", config(QStringLiteral("file:///tmp/x"), QStringLiteral("b")),
            QStringLiteral("k"), {}, {}, {} },
        { "ftp scheme refused", config(QStringLiteral("ftp://h"), QStringLiteral("b")), QStringLiteral("k"),
            {}, {}, {} },
        { "virtual-host bucket that would change the host",
            config(QStringLiteral("https://h"), QStringLiteral("evil.com/x"), false), QStringLiteral("k"), {},
            {}, {} },
        { "virtual-host bucket with user info",
            config(QStringLiteral("https://h"), QStringLiteral("a@b"), false), QStringLiteral("k"), {}, {},
            {} },
        { "virtual-host label ending in a hyphen",
            config(QStringLiteral("https://h"), QStringLiteral("b-"), false), QStringLiteral("k"), {}, {},
            {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<S3Config::Target> target = c.config.target(c.key);
        if (c.url.isEmpty()) {
            EXPECT_FALSE(target.has_value());
            continue;
        }
        ASSERT_TRUE(target.has_value());
        EXPECT_EQ(target->url.toString(QUrl::FullyEncoded), c.url);
        EXPECT_EQ(target->host, c.host);
        EXPECT_EQ(target->canonicalURI, c.canonicalURI);
        EXPECT_EQ(target->url.path(QUrl::FullyEncoded), target->canonicalURI)
            << "the request line is the signed path";
    }
}

TEST(S3ConfigTest, BlankEndpointUsesTheRegionalAmazonAddress)
{
    S3Config c = config(QString(), QStringLiteral("shots"), false);
    c.region = QStringLiteral(" eu-west-1 ");
    const std::optional<S3Config::Target> target = c.target(QStringLiteral("k.png"));
    ASSERT_TRUE(target);
    EXPECT_EQ(target->host, QStringLiteral("shots.s3.eu-west-1.amazonaws.com"));
    EXPECT_EQ(target->url.toString(), QStringLiteral("https://shots.s3.eu-west-1.amazonaws.com/k.png"));
}

TEST(S3ConfigTest, ObjectKeysAndPublicLinks)
{
    struct KeyCase {
        const char* name;
        QString prefix;
        QString key;
    };
    const QList<KeyCase> keys {
        { "no prefix", QString(), QStringLiteral("n.png") },
        { "leading blanks and slash", QStringLiteral("  /shots"), QStringLiteral("shots/n.png") },
        { "inner and trailing slashes kept", QStringLiteral("a/b//"), QStringLiteral("a/b//n.png") },
        { "only slashes", QStringLiteral("///"), QStringLiteral("n.png") },
        { "blank inside kept", QStringLiteral("my shots"), QStringLiteral("my shots/n.png") },
    };
    for (const KeyCase& k : keys) {
        SCOPED_TRACE(k.name);
        S3Config c = config(QStringLiteral("h"), QStringLiteral("b"));
        c.prefix = k.prefix;
        EXPECT_EQ(c.objectKey(QStringLiteral("n.png")), k.key);
    }

    S3Config c = config(QStringLiteral("http://h:9000"), QStringLiteral("b"));
    EXPECT_EQ(c.publicURL(QStringLiteral("s/x y.png")), QUrl(QStringLiteral("http://h:9000/b/s/x%20y.png")))
        << "without a public base the link is the request address";
    c.publicBase = QStringLiteral("cdn.example.com/");
    EXPECT_EQ(c.publicURL(QStringLiteral("shots/x y.png"))->toString(QUrl::FullyEncoded),
        QStringLiteral("https://cdn.example.com/shots/x%20y.png"));
    c.publicBase = QStringLiteral(" https://CDN.example.com:8443/Base// ");
    EXPECT_EQ(c.publicURL(QStringLiteral("k"))->toString(QUrl::FullyEncoded),
        QStringLiteral("https://cdn.example.com:8443/Base/k"));
    c.publicBase = QString();
    c.endpoint = QStringLiteral("https://");
    EXPECT_FALSE(c.publicURL(QStringLiteral("k")).has_value());
}

TEST(S3ConfigTest, ObjectNamesUseLocalTimeAndTheUnambiguousAlphabet)
{
    const QDateTime date(QDate(2024, 12, 31), QTime(23, 59, 58), QTimeZone::systemTimeZone());
    const QRegularExpression pattern(QStringLiteral("^2024-12-31-235958-[a-km-np-z2-9]{6}\\.png$"));
    QSet<QString> names;
    for (int i = 0; i < 200; ++i) {
        const QString name = S3Config::objectName(QStringLiteral("png"), date);
        ASSERT_TRUE(pattern.match(name).hasMatch()) << name.toStdString();
        EXPECT_EQ(name.indexOf(QLatin1Char('.')) + 1, 25) << "25 characters up to and including the dot";
        names.insert(name);
    }
    EXPECT_GT(names.size(), 190) << "two uploads in one second differ in the random part";
    EXPECT_TRUE(S3Config::objectName(QStringLiteral("jpg"), date).endsWith(QStringLiteral(".jpg")));
}

TEST(S3ConfigTest, IsConfiguredNeedsBucketKeySecretAndAnAddress)
{
    struct Case {
        const char* name;
        std::function<void(S3Config&)> change;
        bool configured;
    };
    const QList<Case> cases {
        { "complete", [](S3Config&) {}, true },
        { "blank bucket", [](S3Config& c) { c.bucket = QStringLiteral(" \n"); }, false },
        { "blank access key", [](S3Config& c) { c.accessKey = QStringLiteral("\t"); }, false },
        { "no secret", [](S3Config& c) { c.secretKey.clear(); }, false },
        { "a blank secret counts", [](S3Config& c) { c.secretKey = QStringLiteral(" "); }, true },
        { "blank endpoint with a region", [](S3Config& c) { c.endpoint.clear(); }, true },
        { "blank endpoint and region",
            [](S3Config& c) {
                c.endpoint.clear();
                c.region = QStringLiteral(" ");
            },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S3Config value = config(QStringLiteral("h"), QStringLiteral("b"));
        c.change(value);
        EXPECT_EQ(value.isConfigured(), c.configured);
    }
}

TEST(S3ConfigTest, ReadTakesSettingsAsStoredAndTheSecretFromTheKeyring)
{
    QTemporaryDir folder;
    UserDefaults store(folder.filePath(QStringLiteral("defaults.json")));
    AppSettings settings(store);
    const QString account = QStringLiteral("test.s3.") + QUuid::createUuid().toString(QUuid::WithoutBraces);

    settings.setS3Region(QStringLiteral("  "));
    S3Config empty = S3Config::read(settings, account);
    EXPECT_EQ(empty.region, QStringLiteral("us-east-1"));
    EXPECT_TRUE(empty.secretKey.isEmpty());
    EXPECT_FALSE(empty.isConfigured());
    EXPECT_TRUE(empty.pathStyle);

    settings.setS3Endpoint(QStringLiteral(" http://h:9000 "));
    settings.setS3Bucket(QStringLiteral(" b "));
    settings.setS3Region(QStringLiteral(" eu-west-1 "));
    settings.setS3AccessKey(QStringLiteral("AK"));
    settings.setS3PathStyle(false);
    ASSERT_TRUE(Keychain::set(QStringLiteral(" s e c "), account));
    const S3Config read = S3Config::read(settings, account);
    EXPECT_EQ(read.endpoint, QStringLiteral(" http://h:9000 "));
    EXPECT_EQ(read.bucket, QStringLiteral(" b "));
    EXPECT_EQ(read.region, QStringLiteral(" eu-west-1 ")) << "kept untrimmed, trimmed where used";
    EXPECT_EQ(read.secretKey, QStringLiteral(" s e c "));
    EXPECT_FALSE(read.pathStyle);
    EXPECT_TRUE(read.isConfigured());
    EXPECT_FALSE(store.contains(QStringLiteral("s3.secret")));
    EXPECT_TRUE(Keychain::set(QString(), account));
}

} // namespace S3ConfigTestLocal
