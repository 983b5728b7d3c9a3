#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The web client of the program's own service (share links, usage counts): its base address,
// built into the program (empty: not configured), and one session without cookies or cache.
namespace ServiceClient {

// The base address of the build (the VANTLE_SHARE_SERVICE_URL build setting); empty when none.
QUrl serviceBaseURL();
// The service's session, created on first use: 30 s without progress, 90 s in all. Main thread.
QNetworkAccessManager& serviceSession();
// The session's limit on a request in all.
inline constexpr int totalTimeoutMs = 90'000;

// Whether an address can be a service's: http or https with a host. Anything else (empty,
// malformed, another scheme) is a service this build does not have.
bool isUsable(const QUrl& base);
// The base address with `path` appended.
QUrl endpoint(const QUrl& base, const QString& path);

// The program's version ("1.0.0"); "0" when it does not say.
QString clientVersion();

using Completion = std::function<void(int status, std::optional<QJsonObject> json)>;
// A request to the service; the completion runs on the main thread with the HTTP status (0
// without an HTTP answer) and the body when it is a JSON object.
void sendServiceRequest(const QString& method, const QString& path, const std::optional<QJsonObject>& body,
    Completion completion);
// The same against another base address (a service on loopback in a test).
void sendServiceRequest(const QUrl& base, const QString& method, const QString& path,
    const std::optional<QJsonObject>& body, Completion completion);

} // namespace ServiceClient
