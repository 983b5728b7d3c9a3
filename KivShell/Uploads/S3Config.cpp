/*
 * Turns the stored settings and the keyring secret into object names, request addresses and links
 * for an S3-compatible store. The settings fill the value first and the secret is added
 * afterwards, through a callback or a blocking read. objectKey places a name under the prefix, and
 * target turns such a key into the URL, host and path of a request. publicURL relies on target
 * when no public base is set.
 */
#include "KivShell/Uploads/S3Config.h"

#include "KivKit/Settings/AppSettings.h"
#include "KivKit/Uploads/Keychain.h"
#include "KivShell/Uploads/SigV4.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace S3ConfigLocal {

// Holds exactly 32 characters, the bound objectName draws with; a change of length must change
// that bound too.
constexpr char nameAlphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";

// A bucket that becomes the first labels of a host name: letters, digits and hyphens, each label
// 1 to 63 characters that neither starts nor ends with a hyphen. Anything else ("/", "@", ":")
// would send the request to another host.
bool isHostLabels(const QString& bucket)
{
    // One character, up to 61 in the middle and a last one make the limit of 63; the optional
    // group lets a single character pass. Upper case fails, so the caller lowers the name first.
    static const QRegularExpression label(QStringLiteral("^[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?$"));
    if (bucket.isEmpty() || bucket.size() > 253)
        return false;
    // Empty parts are kept, so "a..b" yields an empty label and is refused.
    const QStringList labels = bucket.split(QLatin1Char('.'));
    return std::all_of(
        labels.cbegin(), labels.cend(), [](const QString& part) { return label.match(part).hasMatch(); });
}

QString hostForURL(const QString& host)
{
    // A colon inside a host means an IPv6 literal, which QUrl returns without brackets. They go
    // back on so that a port added later stays distinct: "::1" becomes "[::1]".
    return host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
}

QString withoutTrailingSlashes(QString text)
{
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

} // namespace S3ConfigLocal

S3Config S3Config::fromSettings(const AppSettings& settings)
{
    S3Config config;
    config.endpoint = settings.s3Endpoint();
    config.bucket = settings.s3Bucket();
    const QString region = settings.s3Region();
    // With the fallback in place, hasStore needs only a bucket and an access key from a value
    // built here.
    config.region = isBlank(region) ? defaultRegion : region;
    config.accessKey = settings.s3AccessKey();
    config.prefix = settings.s3Prefix();
    config.publicBase = settings.s3PublicBase();
    config.pathStyle = settings.s3PathStyle();
    return config;
}

void S3Config::current(std::function<void(S3Config, Keychain::Status)> done)
{
    // Copied before the keyring is asked, so a setting changed during the wait cannot mix into
    // this answer.
    const S3Config settingsPart = fromSettings(AppSettings::shared());
    Keychain::readAsync(secretAccount, [settingsPart, done = std::move(done)](Keychain::Answer answer) {
        S3Config config = settingsPart;
        config.secretKey = answer.value.value_or(QString());
        done(config, answer.status);
    });
}

S3Config S3Config::read(const AppSettings& settings, const QString& account)
{
    S3Config config = fromSettings(settings);
    config.secretKey = Keychain::get(account).value_or(QString());
    return config;
}

bool S3Config::hasStore() const
{
    // The region can stand in for the endpoint because target derives an address from it.
    return !isBlank(bucket) && !isBlank(accessKey) && (!isBlank(endpoint) || !isBlank(region));
}

bool S3Config::isConfigured() const
{
    return hasStore() && !secretKey.isEmpty();
}

QString S3Config::objectName(const QString& ext, const QDateTime& date)
{
    const QDateTime local = date.toLocalTime();
    const QDate day = local.date();
    const QTime time = local.time();
    QString name = QString::asprintf("%04d-%02d-%02d-%02d%02d%02d-", day.year(), day.month(), day.day(),
        time.hour(), time.minute(), time.second());
    // Six draws from 32 characters give 32^6, about 1.07 billion, names for the same second.
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(S3ConfigLocal::nameAlphabet[QRandomGenerator::system()->bounded(32)]);
    return name + QLatin1Char('.') + ext;
}

QString S3Config::objectKey(const QString& name) const
{
    QString folder = prefix.trimmed();
    // A prefix of "/shots" gives "shots/" before the name; a prefix of only slashes ends up empty
    // and adds no folder.
    while (folder.startsWith(QLatin1Char('/')))
        folder.remove(0, 1);
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + name;
}

QString S3Config::regionalEndpoint(const QString& region)
{
    return QStringLiteral("https://s3.") + region.trimmed() + QStringLiteral(".amazonaws.com");
}

std::optional<S3Config::Target> S3Config::target(const QString& key) const
{
    QString text = endpoint.trimmed();
    if (text.isEmpty())
        text = regionalEndpoint(region);
    // Without a scheme in front, the host in "host:9000" would be read as the scheme.
    if (!text.contains(QStringLiteral("://")))
        text.prepend(QStringLiteral("https://"));
    const QUrl parsed(text, QUrl::StrictMode);
    if (!parsed.isValid())
        return std::nullopt;
    const QString scheme = parsed.scheme().toLower();
    // Only web addresses: any other scheme would hand the signed request to another handler
    // (a file: endpoint would write the upload into a local file).
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return std::nullopt;
    const QString endpointHost = parsed.host(QUrl::FullyEncoded).toLower();
    if (endpointHost.isEmpty())
        return std::nullopt;
    const QString name = bucket.trimmed();
    // An endpoint may carry a path of its own. Its trailing slashes go because each branch below
    // adds one.
    const QString basePath = S3ConfigLocal::withoutTrailingSlashes(parsed.path(QUrl::FullyEncoded));

    // The host as the URL writes it, which is also the host header sent and signed.
    QString host;
    QString canonicalURI;
    if (pathStyle) {
        host = S3ConfigLocal::hostForURL(endpointHost);
        // The slash is encoded in the bucket but kept in the key: base path "/store", bucket
        // "pics" and key "a/b c.png" give "/store/pics/a/b%20c.png". An empty key leaves
        // "/store/pics" without a final slash.
        canonicalURI = basePath + QLatin1Char('/') + SigV4::uriEncode(name, true);
        if (!key.isEmpty())
            canonicalURI += QLatin1Char('/') + SigV4::uriEncode(key, false);
    } else {
        const QString label = name.toLower();
        // An IPv6 literal cannot take a bucket label in front of it, so such an endpoint works
        // only with path style.
        if (!S3ConfigLocal::isHostLabels(label) || endpointHost.contains(QLatin1Char(':')))
            return std::nullopt;
        host = label + QLatin1Char('.') + endpointHost;
        canonicalURI = basePath + QLatin1Char('/') + SigV4::uriEncode(key, false);
    }

    const int port = parsed.port();
    // port() is -1 when the endpoint names none. For https, 443 adds nothing and 9000 adds
    // ":9000"; 443 under http is kept.
    const bool defaultPort = (scheme == QLatin1String("https") && port == 443)
        || (scheme == QLatin1String("http") && port == 80);
    if (port >= 0 && !defaultPort)
        host += QLatin1Char(':') + QString::number(port);

    // The path is already percent-encoded; fromEncoded takes "%20" as it stands instead of turning
    // it into "%2520".
    const QUrl url = QUrl::fromEncoded(
        (scheme + QStringLiteral("://") + host + canonicalURI).toUtf8(), QUrl::StrictMode);
    // The request line must carry exactly the signed path.
    if (!url.isValid() || url.path(QUrl::FullyEncoded) != canonicalURI)
        return std::nullopt;
    return Target { url, host, canonicalURI };
}

std::optional<QUrl> S3Config::publicURL(const QString& key) const
{
    QString base = publicBase.trimmed();
    if (base.isEmpty()) {
        const std::optional<Target> request = target(key);
        return request ? std::optional<QUrl>(request->url) : std::nullopt;
    }
    if (!base.contains(QStringLiteral("://")))
        base.prepend(QStringLiteral("https://"));
    // The bucket is not added here, so a public base that needs it must already contain it.
    const QUrl url(
        S3ConfigLocal::withoutTrailingSlashes(base) + QLatin1Char('/') + SigV4::uriEncode(key, false),
        QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}
