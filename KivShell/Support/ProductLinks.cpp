/*
 * Keeps one set of product addresses for the process and turns their raw text into links that may
 * be opened. Text passes through openable(), which trims it, parses it and asks isAllowed();
 * webAddress() then narrows the result to http and https, while contactLink() checks the mail
 * address beforehand. open() applies isAllowed() again, so a URL built elsewhere meets the same
 * rule.
 */
#include "KivShell/Support/ProductLinks.h"

#include <QDesktopServices>

namespace {

ProductLinks& storedLinks()
{
    static ProductLinks links;
    return links;
}

} // namespace

const ProductLinks& ProductLinks::current()
{
    return storedLinks();
}

void ProductLinks::setCurrent(const ProductLinks& links)
{
    storedLinks() = links;
}

bool ProductLinks::isAllowed(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    // These schemes have no host; the address or number is the path, so that is what must not be
    // blank.
    if (scheme == QLatin1String("mailto") || scheme == QLatin1String("tel"))
        return !url.path().trimmed().isEmpty();
    return false;
}

std::optional<QUrl> ProductLinks::openable(const QString& address)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Strict parsing leaves malformed text as an invalid URL, which isAllowed() refuses, where the
    // tolerant mode would try to repair it.
    const QUrl url(text, QUrl::StrictMode);
    if (!isAllowed(url))
        return std::nullopt;
    return url;
}

std::optional<QUrl> ProductLinks::contactLink() const
{
    const QString address = contactMail.trimmed();
    // One address: a local part, an "@" and a domain, nothing that would add headers or recipients.
    if (address.count(u'@') != 1 || address.startsWith(u'@') || address.endsWith(u'@'))
        return std::nullopt;
    for (const QChar c : address) {
        if (c.isSpace() || c == u'?' || c == u'&' || c == u',' || c == u';' || c == u'<' || c == u'>')
            return std::nullopt;
    }
    return openable(QStringLiteral("mailto:") + address);
}

std::optional<QUrl> ProductLinks::feed() const
{
    return webAddress(updateFeed);
}

std::optional<QUrl> ProductLinks::usageCounts() const
{
    return webAddress(usageService);
}

std::optional<QUrl> ProductLinks::webAddress(const QString& address)
{
    const std::optional<QUrl> url = openable(address);
    if (!url)
        return std::nullopt;
    const QString scheme = url->scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    return url;
}

QString ProductLinks::websiteHost() const
{
    const std::optional<QUrl> home = homePage();
    return home && !home->host().isEmpty() ? home->host() : QString();
}

bool ProductLinks::open(const QUrl& url)
{
    return isAllowed(url) && QDesktopServices::openUrl(url);
}
