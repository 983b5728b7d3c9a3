/*
 * Takes a shot from the consent question to a copied link on a web service, and deletes links
 * again. share checks and asks, encodes on a worker and returns to the main queue; send posts the
 * bytes and collects an answer of limited size; finish turns that into a stored and copied link or
 * an error toast. The flag encoding covers the first stretch and busy the second, and together
 * they keep a second share out. deleteLink does not touch these flags.
 */
#include "Vantle/Share/ShareService.h"

#include "KivShell/Uploads/UploaderAnswer.h"

#include "KivKit/Clipboard/Clipboard.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Runtime/Distribution.h"
#include "KivKit/UI/ToastCenter.h"
#include "KivShell/Uploads/WebRequest.h"
#include "Platform/MainQueue.h"
#include "Platform/UserDefaults.h"
#include "Vantle/Lifecycle/Growth.h"
#include "Vantle/Lifecycle/UsageGate.h"
#include "Vantle/Share/ServiceClient.h"
#include "Vantle/Share/ShareAnswer.h"
#include "Vantle/Share/ShareConsentDialog.h"
#include "Vantle/Share/ShareStore.h"
#include "Vantle/Share/SharedLinksWindow.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

ShareService& ShareService::shared()
{
    // Held by a pointer that is not deleted, so no destructor runs at process exit while other
    // statics are being torn down.
    static ShareService* const service = new ShareService(UserDefaults::standard(), ShareStore::shared(),
        ServiceClient::serviceBaseURL(), ServiceClient::serviceSession());
    return *service;
}

// The defaults, the store and the session are kept as references and not owned: they must outlive
// the service.
ShareService::ShareService(
    UserDefaults& defaults, ShareStore& store, QUrl baseURL, QNetworkAccessManager& session, QObject* parent)
    : QObject(parent)
    , d(defaults)
    , store(store)
    , base(std::move(baseURL))
    , session(session)
{
    prompt = [this]() -> std::optional<int> { return ShareConsentDialog::run(base.host()); };
    usageAllowed = [] { return UsageGate::consent() == UsageConsent::granted; };
}

int ShareService::expiryDays() const
{
    return static_cast<int>(d.integerValue(expiryKey).value_or(30));
}

bool ShareService::confirm()
{
    // Calling an empty std::function throws, so a missing prompt counts as a cancelled one.
    const std::optional<int> days = prompt ? prompt() : std::nullopt;
    if (!days)
        return false;
    // Both values are written only after a choice, so a cancel changes nothing and the next share
    // asks again. The lifetime must be stored here because send reads it back through expiryDays.
    d.setInteger(expiryKey, *days);
    d.setBool(confirmedKey, true);
    return true;
}

QString ShareService::consentText(const QString& host)
{
    return Lang::pick(QStringLiteral("This image will be uploaded to ") + host
            + QStringLiteral(". Anyone with the link can view it. You can delete it anytime from Shared "
                             "Links, and it expires on its own."),
        QStringLiteral("Ảnh này sẽ được tải lên ") + host
            + QStringLiteral(". Ai có liên kết đều xem được. Bạn có thể xoá nó bất cứ lúc nào trong "
                             "Link đã chia sẻ, và nó tự hết hạn."));
}

bool ShareService::checkReady()
{
    if (ServiceClient::isUsable(base))
        return true;
    const auto toast = Kiv::shared().toast;
    toast(Lang::pick(QStringLiteral("Share links are not set up"),
              QStringLiteral("Chưa thiết lập liên kết chia sẻ")),
        Lang::pick(QStringLiteral("This build of Vantle has no share service address."),
            QStringLiteral("Bản Vantle này không có địa chỉ dịch vụ chia sẻ.")),
        KivMood::error);
    return false;
}

void ShareService::share(const ShotPtr& shot)
{
    // checkReady stands last because it shows a toast: a second share or an empty shot returns
    // without a word.
    if (isBusy() || !shot || !checkReady())
        return;
    // A setting that was not stored yet counts as not confirmed, and the question is skipped once
    // it is true.
    if (!d.boolValue(confirmedKey).value_or(false) && !confirm())
        return;

    // Encoding a large shot takes longer than a frame: it runs on a worker, and a second share in
    // the meantime does nothing, like one while the request runs.
    encoding = true;
    // The worker gets copies, so it touches neither the shot nor the service. Copies of a QImage
    // share their pixels until one is changed, which keeps this cheap. The guarded pointer is only
    // carried through the worker and tested back on the main queue, since the service may be gone
    // by then.
    QPointer<ShareService> self(this);
    const QImage image = shot->image;
    const double scale = shot->scale;
    const ShareEncoding::Codecs ladder = codecs;
    GlobalQueue::async([self, image, scale, ladder] {
        const std::optional<ShareEncoding::Encoded> encoded = ShareEncoding::encode(image, scale, ladder);
        MainQueue::async([self, encoded] {
            if (!self)
                return;
            // Cleared before the result is looked at, so a failed encoding does not block later
            // shares. On success send sets busy within the same step of the main queue, so no
            // other share gets in between.
            self->encoding = false;
            if (!encoded) {
                const auto toast = Kiv::shared().toast;
                toast(Lang::pick(QStringLiteral("Couldn't prepare the image"),
                          QStringLiteral("Không chuẩn bị được ảnh")),
                    std::nullopt, KivMood::error);
                return;
            }
            self->send(*encoded);
        });
    });
}

void ShareService::send(const ShareEncoding::Encoded& encoded)
{
    busy = true;
    const auto toast = Kiv::shared().toast;
    toast(Lang::pick(QStringLiteral("Creating link…"), QStringLiteral("Đang tạo liên kết…")), std::nullopt,
        KivMood::capturing);

    // Read once and handed on to finish, so the lifetime that is tracked is the one that was sent,
    // even if the setting changes during the upload.
    const int expiry = expiryDays();
    QNetworkRequest request(ServiceClient::endpoint(base, QStringLiteral("/api/share")));
    WebRequest::prepare(request, transferTimeoutMs);
    request.setRawHeader("Content-Type", encoded.contentType.toLatin1());
    // The installation id ties shares together: it goes only with the consent to usage counts.
    if (usageAllowed && usageAllowed())
        request.setRawHeader("X-Vantle-Install", Growth::installID(d).toLatin1());
    request.setRawHeader("X-Vantle-Version", ServiceClient::clientVersion().toUtf8());
    request.setRawHeader("X-Vantle-Channel", Distribution::isSandboxed() ? "appstore" : "web");
    request.setRawHeader("X-Vantle-Expiry-Days", QByteArray::number(expiry));
    QNetworkReply* reply = session.post(request, encoded.data);
    WebRequest::limit(reply, ServiceClient::totalTimeoutMs);
    // An answer is a few hundred bytes: a larger one is cut off, never read whole.
    auto body = std::make_shared<QByteArray>();
    connect(reply, &QNetworkReply::readyRead, reply, [reply, body] {
        // One byte more than the limit may be read, which tells a full answer from one that is too
        // long: 65,536 bytes are still accepted, and byte 65,537 aborts the reply.
        body->append(reply->read(ShareAnswer::maxAnswerBytes + 1 - body->size()));
        if (body->size() > ShareAnswer::maxAnswerBytes)
            reply->abort();
    });
    QPointer<ShareService> self(this);
    connect(reply, &QNetworkReply::finished, this, [self, reply, expiry, body] {
        reply->deleteLater();
        const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = code.isValid() ? code.toInt() : 0;
        // Picks up what was not yet read when the reply finished, under the same limit. A body
        // already over it is left alone and gives no JSON below.
        if (body->size() <= ShareAnswer::maxAnswerBytes)
            body->append(reply->read(ShareAnswer::maxAnswerBytes + 1 - body->size()));
        const std::optional<QJsonObject> json
            = body->size() <= ShareAnswer::maxAnswerBytes ? ShareAnswer::object(*body) : std::nullopt;
        // Qt reports an error for statuses such as 404 too. The transport text is kept only when
        // there was no HTTP answer, as the status and the service's own text say more otherwise.
        const std::optional<QString> transport = status == 0 && reply->error() != QNetworkReply::NoError
            ? std::optional<QString>(UploaderAnswer::networkErrorText(reply->error(), reply->errorString()))
            : std::nullopt;
        if (self)
            self->finish(status, json, transport, expiry);
    });
}

void ShareService::finish(int status, const std::optional<QJsonObject>& json,
    const std::optional<QString>& transportError, int expiry)
{
    // Cleared first, so that both the failure and the success below leave the service free for the
    // next share.
    busy = false;
    const auto toast = Kiv::shared().toast;
    QDateTime now = QDateTime::currentDateTimeUtc();
    // Drops the milliseconds: 12:34:56.789 is kept as 12:34:56.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    const std::variant<SharedLink, QString> answer = ShareAnswer::read(status, json, transportError, now);
    if (const QString* reason = std::get_if<QString>(&answer)) {
        toast(
            Lang::pick(QStringLiteral("Couldn't create the link"), QStringLiteral("Không tạo được liên kết")),
            *reason, KivMood::error);
        return;
    }
    const SharedLink& link = std::get<SharedLink>(answer);
    // The link is stored before it is copied and announced, because it carries the deleteToken
    // that deleteLink needs later.
    store.add(link);
    Clipboard::copyString(link.url);
    ToastCenter::shared().show(
        Lang::pick(QStringLiteral("Share link copied"), QStringLiteral("Đã chép liên kết chia sẻ")), link.url,
        KivMood::saved, 5.0, Lang::pick(QStringLiteral("Manage"), QStringLiteral("Quản lý")),
        [] { SharedLinksWindow::shared().show(); });
    const auto track = Kiv::shared().track;
    // Only the lifetime goes into the event, not the link or its id.
    track(QStringLiteral("share_created"), { { QStringLiteral("expiry"), QString::number(expiry) } });
}

void ShareService::deleteLink(const SharedLink& link, std::function<void(bool)> completion)
{
    // The id is one path segment, whatever the service put in it.
    QNetworkRequest request(ServiceClient::endpoint(
        base, QStringLiteral("/api/share/") + QString::fromLatin1(QUrl::toPercentEncoding(link.id))));
    WebRequest::prepare(request, transferTimeoutMs);
    request.setRawHeader("Authorization", "Bearer " + link.deleteToken.toUtf8());
    QNetworkReply* reply = session.deleteResource(request);
    WebRequest::limit(reply, ServiceClient::totalTimeoutMs);
    QPointer<ShareService> self(this);
    // The reference to the link may no longer be valid when the reply arrives, so the id is copied
    // for the handler.
    const QString id = link.id;
    connect(reply, &QNetworkReply::finished, this, [self, reply, id, completion] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // 404 and 410 say the link is no longer there, so the entry can go just as after a 204.
        // Any other status, including 0 without a connection, keeps the entry, and the deletion
        // can be tried again.
        const bool deleted = status == 204 || status == 404 || status == 410;
        if (deleted && self)
            self->store.remove(id);
        // Called after the store was changed, so a list refreshed from here no longer holds the
        // deleted link. The completion may be empty.
        if (completion)
            completion(deleted);
    });
}
