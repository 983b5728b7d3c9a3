/*
 * Sets the shared options of a request before it is sent, and puts a limit on the total time of
 * its reply.
 */
#include "KivShell/Uploads/WebRequest.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace WebRequest {

void prepare(QNetworkRequest& request, int transferTimeoutMs)
{
    request.setTransferTimeout(transferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
}

void limit(QNetworkReply* reply, int totalTimeoutMs)
{
    // The reply is the timer's context, so a reply deleted earlier takes the pending abort with
    // it.
    QTimer::singleShot(totalTimeoutMs, reply, [reply] {
        // Set before abort(), which emits finished() at once: handlers must already find the mark.
        reply->setProperty("vantleTimedOut", true);
        reply->abort();
    });
}

} // namespace WebRequest
