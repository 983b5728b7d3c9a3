/*
 * Sends one HTTP request and turns its reply into a status and an optional error with words for
 * the user. start picks the Qt operation and sets the headers and time limits. Once the reply has
 * finished, read splits on whether an HTTP status arrived: without one networkErrorText or the
 * timeout text explains the failure, with one fromHttp judges the status and searches the body
 * through xmlValue. Nothing is kept between calls, but read consumes the body, so it is meant to
 * run once for a reply.
 */
#include "KivShell/Uploads/UploaderAnswer.h"

#include "KivKit/Language/Lang.h"
#include "KivShell/Uploads/WebRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace UploaderAnswer {

// A plain text search, not an XML parser: a tag with attributes is not found. In
// "<Code>NoSuchKey</Code>" the opening tag is 6 long, so from = 6, end = 15 and the 9 characters
// between are returned. An empty element gives an empty string, not none.
std::optional<QString> xmlValue(const QString& body, const QString& tag)
{
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const qsizetype start = body.indexOf(open);
    if (start < 0)
        return std::nullopt;
    const qsizetype from = start + open.size();
    const qsizetype end = body.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'), from);
    if (end < 0)
        return std::nullopt;
    return body.mid(from, end - from);
}

QNetworkReply* start(QNetworkAccessManager& session, const QString& method, const QUrl& url,
    const SigV4::Headers& headers, const QByteArray& body, int transferTimeoutMs, int totalTimeoutMs)
{
    QNetworkRequest request(url);
    WebRequest::prepare(request, transferTimeoutMs);
    // Set after prepare, because setRawHeader replaces an earlier value and the server checks the
    // signature against the values it receives.
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    // HEAD answers carry no body, which Qt knows only for its own HEAD operation.
    QNetworkReply* reply = nullptr;
    // The body is passed on only for PUT and for custom methods. A HEAD or DELETE goes out without
    // it, so it must be signed with the hash of an empty payload.
    if (method == QLatin1String("HEAD"))
        reply = session.head(request);
    else if (method == QLatin1String("DELETE"))
        reply = session.deleteResource(request);
    else if (method == QLatin1String("PUT"))
        reply = session.put(request, body);
    else
        reply = session.sendCustomRequest(request, method.toLatin1(), body);
    WebRequest::limit(reply, totalTimeoutMs);
    return reply;
}

QString networkErrorText(QNetworkReply::NetworkError error, const QString& systemText)
{
    const auto pick = [](const char* english, const char* vietnamese) {
        return Lang::pick(QString::fromUtf8(english), QString::fromUtf8(vietnamese));
    };
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return pick("The server refused the connection.", "Máy chủ từ chối kết nối.");
    case QNetworkReply::RemoteHostClosedError:
        return pick("The server closed the connection before it answered.",
            "Máy chủ đóng kết nối trước khi trả lời.");
    case QNetworkReply::HostNotFoundError:
        return pick("The server's name could not be found.", "Không tìm thấy tên máy chủ.");
    case QNetworkReply::SslHandshakeFailedError:
        return pick("A secure connection to the server could not be made.",
            "Không tạo được kết nối an toàn tới máy chủ.");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return pick("The network is not available.", "Mạng không sẵn sàng.");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return pick("The proxy server could not be used.", "Không dùng được máy chủ proxy.");
    default:
        break;
    }
    // Qt's words where they say something; never its bare "Unknown error".
    if (!systemText.isEmpty() && !systemText.contains(QLatin1String("Unknown error"), Qt::CaseInsensitive))
        return systemText;
    // The number is Qt's own error code, which gives a report something to go by:
    // UnknownNetworkError reads as "network error 99".
    return pick("The connection to the server failed (network error %1).",
        "Kết nối tới máy chủ thất bại (lỗi mạng %1).")
        .arg(int(error));
}

Answer read(QNetworkReply* reply)
{
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The status is tested before reply->error(), because Qt reports a 404 or 403 as an error too,
    // and there the store's own Code and Message say more.
    if (!code.isValid()) {
        // Qt ends a reply that ran into its transfer timeout with OperationCanceledError, so a
        // cancelled reply counts as a timeout here.
        const bool timedOut = reply->property("vantleTimedOut").toBool()
            || reply->error() == QNetworkReply::OperationCanceledError
            || reply->error() == QNetworkReply::TimeoutError;
        const QString text = timedOut ? Lang::pick(QStringLiteral("The server did not answer in time."),
                                 QStringLiteral("Máy chủ không trả lời kịp."))
                                      : networkErrorText(reply->error(), reply->errorString());
        return Answer { 0, UploadError::network(text) };
    }
    return fromHttp(code.toInt(), reply->readAll());
}

Answer fromHttp(int status, const QByteArray& bytes)
{
    // Redirects are failures as well: a 301 falls through to the error below.
    if (status >= 200 && status <= 299)
        return Answer { status, std::nullopt };
    // Not UTF-8: no Code or Message to show.
    QString body = QString::fromUtf8(bytes);
    // fromUtf8 does not fail but puts U+FFFD in place of invalid bytes. The second test keeps a
    // body in which the store really sent that character, encoded as these three bytes.
    if (body.contains(QChar::ReplacementCharacter) && !bytes.contains("\xEF\xBF\xBD"))
        body.clear();
    return Answer { status,
        UploadError::http(
            status, xmlValue(body, QStringLiteral("Code")), xmlValue(body, QStringLiteral("Message"))) };
}

} // namespace UploaderAnswer
