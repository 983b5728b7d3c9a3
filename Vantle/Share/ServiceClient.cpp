/*
 * Sends JSON requests to one configured web service and hands back the status and the JSON object
 * of each answer. The short sendServiceRequest fills in the build's base address and calls the
 * long one, which checks the address, appends the path, sends through the shared session and
 * parses the reply. Both a refused address and a finished request reach the completion through the
 * event loop, so a caller can count on its own code after the call running first.
 */
#include "Vantle/Share/ServiceClient.h"

#include "BuildInfo.h"
#include "KivShell/Uploads/WebRequest.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace ServiceClient {

QUrl serviceBaseURL()
{
    // Strict parsing makes a malformed address an invalid URL instead of repairing it, and
    // isUsable then refuses it.
    static const QUrl base(QString::fromUtf8(BuildInfo::shareServiceURL).trimmed(), QUrl::StrictMode);
    return base;
}

QNetworkAccessManager& serviceSession()
{
    // Lives for the process, like the requests that may still finish at its end.
    static QNetworkAccessManager* const session = [] {
        auto* manager = new QNetworkAccessManager;
        // A request without a policy of its own does not follow redirects: the 3xx status comes
        // back as the answer.
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        return manager;
    }();
    return *session;
}

bool isUsable(const QUrl& base)
{
    const QString scheme = base.scheme().toLower();
    return base.isValid() && !base.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QUrl endpoint(const QUrl& base, const QString& path)
{
    QString text = base.toString(QUrl::FullyEncoded);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return QUrl::fromEncoded((text + path).toUtf8(), QUrl::StrictMode);
}

QString clientVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("0") : version;
}

void sendServiceRequest(
    const QString& method, const QString& path, const std::optional<QJsonObject>& body, Completion completion)
{
    sendServiceRequest(serviceBaseURL(), method, path, body, std::move(completion));
}

void sendServiceRequest(const QUrl& base, const QString& method, const QString& path,
    const std::optional<QJsonObject>& body, Completion completion)
{
    // An empty or malformed address is a service this build does not have: nothing goes out.
    if (!isUsable(base)) {
        // Deferred, so that the completion does not run before this function has returned, just as
        // with a real request.
        QTimer::singleShot(0, [completion] { completion(0, std::nullopt); });
        return;
    }
    QNetworkRequest request(endpoint(base, path));
    WebRequest::prepare(request, 60'000);
    QByteArray data;
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        data = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }
    QNetworkReply* reply = serviceSession().sendCustomRequest(request, method.toLatin1(), data);
    WebRequest::limit(reply, totalTimeoutMs);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, completion] {
        reply->deleteLater();
        // Without an HTTP answer the attribute is an invalid variant, which toInt turns into 0.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
        completion(
            status, document.isObject() ? std::optional<QJsonObject>(document.object()) : std::nullopt);
    });
}

} // namespace ServiceClient
