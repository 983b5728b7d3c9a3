#pragma once

#include "KivKit/Shot/Shot.h"
#include "Vantle/Share/ShareEncoding.h"
#include "Vantle/Share/SharedLink.h"

#include <QJsonObject>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class ShareStore;
class UserDefaults;

// Turns a shot into a public link on the program's share service: asks once for consent,
// encodes the image under the size cap (on a worker), posts it, keeps the link in the store,
// copies it and says so; deletes links again. One share at a time. Main thread.
class ShareService : public QObject {
    Q_OBJECT
public:
    static ShareService& shared();

    ShareService(UserDefaults& defaults, ShareStore& store, QUrl baseURL, QNetworkAccessManager& session,
        QObject* parent = nullptr);

    // Where "share.confirmed" and "share.expiryDays" live.
    UserDefaults& d;

    static inline const QString confirmedKey = QStringLiteral("share.confirmed");
    static inline const QString expiryKey = QStringLiteral("share.expiryDays");

    // Whether links can be made at all (this build knows a share service); when not, a toast says
    // so.
    bool checkReady();
    // Starts the whole share; reports only through toasts.
    void share(const ShotPtr& shot);
    // True from the start of the encoding until the answer has been handled.
    bool isBusy() const { return encoding || busy; }

    // The lifetime of new links in days (1, 7, 30; 0: kept until deleted); 30 when not set.
    int expiryDays() const;
    // The one-time consent; true when the user chose to share (it then stored the lifetime).
    bool confirm();
    // Deletes the link on the service; `completion(true)` once it counts as deleted there (it is
    // then gone from the store too).
    void deleteLink(const SharedLink& link, std::function<void(bool)> completion);

    // The consent alert's informative text for the service's host.
    static QString consentText(const QString& host);

    // Seams: the consent prompt (the alert by default: the lifetime chosen, or none when
    // cancelled), the codecs of the encoding ladder and whether usage counts are allowed (the
    // Privacy page's setting by default).
    std::function<std::optional<int>()> prompt;
    ShareEncoding::Codecs codecs = ShareEncoding::Codecs::standard();
    std::function<bool()> usageAllowed;
    int transferTimeoutMs = 60'000;

private:
    void send(const ShareEncoding::Encoded& encoded);
    void finish(int status, const std::optional<QJsonObject>& json,
        const std::optional<QString>& transportError, int expiry);

    ShareStore& store;
    QUrl base;
    QNetworkAccessManager& session;
    bool encoding = false;
    bool busy = false;
};
