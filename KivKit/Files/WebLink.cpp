/*
 * Checks a link's validity, host and scheme, the scheme in lower case, before anything is handed
 * to the desktop.
 */
#include "KivKit/Files/WebLink.h"

#include <QDesktopServices>

namespace WebLink {

bool isOpenable(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

bool open(const QUrl& url)
{
    return isOpenable(url) && QDesktopServices::openUrl(url);
}

} // namespace WebLink
