/*
 * Fetches a small JSON feed, compares its version with the running one and tells the user about a
 * newer release. start arms the timers; each tick goes through checkIfDue to check, whose answer
 * is judged on a background queue and comes back to the main queue in finish. finish stores the
 * status and, when a tick asked for it, lets announce show a toast whose button calls download.
 * The status doubles as a lock, since no second request starts while it says checking.
 * Surroundings such as feed address, settings, clock and toast come in through Services, and the
 * code copes with most of them being empty.
 */
#include "KivShell/Updates/UpdateChecker.h"

#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Runtime/Distribution.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/ToastCenter.h"
#include "KivShell/Support/AppInfo.h"
#include "KivShell/Support/ProductLinks.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"
#include "Platform/UserDefaults.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <limits>

namespace UpdateCheckerLocal {

// A feed names a version and a page: far below this. A longer version is no version.
constexpr qint64 maxFeedBytes = 64 * 1024;
constexpr qsizetype maxVersionLength = 64;

// One piece of a version: an optional sign and at least one digit, within 64 bits; anything else
// (letters, blanks, overflow) counts as 0.
qint64 pieceValue(QStringView piece)
{
    // "12" gives 12 and "-3" gives -3, while "", "+" and "0-beta" give 0.
    bool negative = false;
    if (!piece.isEmpty() && (piece.front() == u'+' || piece.front() == u'-')) {
        negative = piece.front() == u'-';
        piece = piece.mid(1);
    }
    if (piece.isEmpty())
        return 0;
    // The magnitude may reach 2^63 for the most negative value.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    quint64 magnitude = 0;
    for (const QChar c : piece) {
        if (c < u'0' || c > u'9')
            return 0;
        const quint64 digit = c.unicode() - u'0';
        // The test magnitude * 10 + digit <= limit, rearranged so that it cannot overflow itself.
        // With the limit 9223372036854775807 and magnitude 922337203685477580, a digit 7 still
        // fits, but 8 lowers the right side to 922337203685477579 and the piece counts as 0.
        if (magnitude > (limit - digit) / 10)
            return 0;
        magnitude = magnitude * 10 + digit;
    }
    if (!negative)
        return qint64(magnitude);
    // 2^63 has no positive qint64 to negate, so the smallest value is returned directly.
    return magnitude == quint64(std::numeric_limits<qint64>::max()) + 1 ? std::numeric_limits<qint64>::min()
                                                                        : -qint64(magnitude);
}

// Empty pieces are skipped, so "1..2" reads as 1, 2. A piece with a letter becomes 0 but keeps its
// place: "v2.1" reads as 0, 1.
QList<qint64> versionPieces(const QString& version)
{
    QList<qint64> pieces;
    for (const QStringView piece : QStringView(version).split(u'.', Qt::SkipEmptyParts))
        pieces.append(pieceValue(piece));
    return pieces;
}

QString pick(const char* en, const char* vi)
{
    return Lang::pick(QString::fromUtf8(en), QString::fromUtf8(vi));
}

} // namespace UpdateCheckerLocal

// The wiring for the running application. Feed, setting and home page are wrapped in lambdas and
// so read anew on each call, which lets a changed setting take effect without a new checker.
UpdateChecker::Services UpdateChecker::Services::standard()
{
    Services s;
    s.feed = [] { return ProductLinks::current().feed(); };
    s.sandboxed = &Distribution::isSandboxed;
    s.checksEnabled = [] { return AppSettings::shared().checkUpdates(); };
    s.currentVersion = &shellVersionString;
    s.wallSeconds = [] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; };
    s.homePage = [] { return ProductLinks::current().homePage(); };
    s.openPage = &ProductLinks::open;
    s.showToast = [](const QString& title, const QString& subtitle, const QString& download,
                      std::function<void()> onDownload, const QString& later) {
        ToastCenter::shared().show(
            title, subtitle, KivMood::ready, 20.0, download, std::move(onDownload), later, [] {});
    };
    s.reportNoPage = [] {
        const auto toast = Kiv::shared().toast;
        if (toast)
            toast(UpdateCheckerLocal::pick(
                      "No download page is set in this build", "Bản này chưa có trang tải về"),
                std::nullopt, KivMood::error);
    };
    return s;
}

UpdateChecker& UpdateChecker::shared()
{
    // Never deleted, so no destructor runs during static teardown, when the Qt objects it relies
    // on may be gone.
    static UpdateChecker* const checker = new UpdateChecker(Services::standard());
    return *checker;
}

UpdateChecker::UpdateChecker(Services services, QObject* parent)
    : QObject(parent)
    , s(std::move(services))
{ }

UpdateChecker::~UpdateChecker() = default;

// An instance given in the services wins; without one the system clock is used. defaults() follows
// the same pattern.
KitClock& UpdateChecker::clock() const
{
    return s.clock ? *s.clock : KitClock::system();
}

UserDefaults& UpdateChecker::defaults() const
{
    return s.defaults ? *s.defaults : UserDefaults::standard();
}

std::optional<QUrl> UpdateChecker::updateURL() const
{
    return s.feed ? s.feed() : std::nullopt;
}

// Both conditions are needed: no sandbox and a feed address. An empty sandboxed entry counts as
// not sandboxed.
bool UpdateChecker::canCheck() const
{
    return !(s.sandboxed && s.sandboxed()) && updateURL().has_value();
}

// The new status is stored before the signal goes out, so a slot that reads it sees the new value.
// Setting an equal status emits nothing.
void UpdateChecker::setStatus(const UpdateStatus& status)
{
    const bool changed = !(status == current);
    current = status;
    if (changed)
        emit statusChanged();
}

// Compares piece by piece as numbers, and missing pieces count as 0. "1.10" is newer than "1.9"
// because 10 > 9, and "1.2.0" is not newer than "1.2". Equal versions give false.
bool UpdateChecker::isNewer(const QString& candidate, const QString& currentVersion)
{
    const QList<qint64> a = UpdateCheckerLocal::versionPieces(candidate);
    const QList<qint64> b = UpdateCheckerLocal::versionPieces(currentVersion);
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const qint64 x = i < a.size() ? a[i] : 0;
        const qint64 y = i < b.size() ? b[i] : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

// Works on its arguments alone and touches no member, which is what lets check call it on a
// background queue.
UpdateStatus UpdateChecker::judge(
    bool complete, int httpStatus, const QByteArray& body, const QString& currentVersion)
{
    const UpdateStatus failed = UpdateStatus::of(UpdateStatus::Kind::failed);
    // An oversized body fails even when the transfer succeeded; check reads one byte past the
    // limit so that this shows.
    if (!complete || httpStatus < 200 || httpStatus > 299 || body.size() > UpdateCheckerLocal::maxFeedBytes)
        return failed;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return failed;
    const QJsonObject feed = document.object();
    const QJsonValue version = feed.value(QStringLiteral("version"));
    // A version is a few short numbers; a longer text is no version, and would be laid out in a
    // toast's title.
    if (!version.isString() || version.toString().size() > UpdateCheckerLocal::maxVersionLength)
        return failed;
    // A page in any other scheme (file:, vantle:, …) is no page: Download then opens the home page.
    const QJsonValue page = feed.value(QStringLiteral("url"));
    // An unusable page does not fail the answer: the version is still announced, only without an
    // address of its own.
    const std::optional<QUrl> url = page.isString() ? ProductLinks::openable(page.toString()) : std::nullopt;
    if (isNewer(version.toString(), currentVersion))
        return UpdateStatus::available(version.toString(), url);
    return UpdateStatus::of(UpdateStatus::Kind::latest);
}

void UpdateChecker::check()
{
    if (s.sandboxed && s.sandboxed())
        return;
    const std::optional<QUrl> feed = updateURL();
    if (!feed)
        return;
    // Leaves a running check alone. finish replaces this status later, and until then further
    // calls do nothing.
    if (current.kind == UpdateStatus::Kind::checking)
        return;
    setStatus(UpdateStatus::of(UpdateStatus::Kind::checking));
    // Taken at the start of the request, so the interval in checkIfDue counts from here and not
    // from the answer.
    lastCheck = clock().now();

    // Read once and carried along, so the request and the later comparison use the same version.
    const QString version = s.currentVersion ? s.currentVersion() : QStringLiteral("1.0");
    // A session of its own for every check: no cache, no cookies, nothing kept between checks.
    auto* manager = new QNetworkAccessManager(this);
    session = manager;
    QNetworkRequest request(*feed);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Vantle/") + version);
    QNetworkReply* reply = manager->get(request);
    // One deadline for the whole check: a feed that drips a byte now and then would keep a
    // per-transfer timeout from ever running out.
    QTimer::singleShot(s.timeoutMs, reply, [reply] { reply->abort(); });
    // A feed is a few hundred bytes: a larger answer is cut off, never read whole.
    auto body = std::make_shared<QByteArray>();
    // Asks for no more than one byte over the limit in total: with 65000 bytes stored, at most
    // 65537 - 65000 = 537 more. That extra byte tells a feed of exactly 65536 bytes, which is
    // accepted, from a longer one, which is aborted.
    connect(reply, &QNetworkReply::readyRead, reply, [reply, body] {
        body->append(reply->read(UpdateCheckerLocal::maxFeedBytes + 1 - body->size()));
        if (body->size() > UpdateCheckerLocal::maxFeedBytes)
            reply->abort();
    });
    QPointer<UpdateChecker> self(this);
    // abort() also ends in finished, so the deadline, an oversized answer and a normal end share
    // this one path.
    connect(reply, &QNetworkReply::finished, this, [self, reply, manager, version, body] {
        // Without an HTTP answer the attribute is empty and becomes 0, which judge rejects.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool complete = reply->error() == QNetworkReply::NoError;
        // Picks up bytes that no readyRead has delivered, under the same limit.
        if (complete && body->size() <= UpdateCheckerLocal::maxFeedBytes)
            body->append(reply->read(UpdateCheckerLocal::maxFeedBytes + 1 - body->size()));
        if (!complete)
            qCInfo(lcShell, "update check failed: %d", int(reply->error()));
        // Deferred because this code runs inside a signal of the reply; deleting it here would
        // destroy the sender while it is still emitting.
        reply->deleteLater();
        manager->deleteLater();
        if (!self)
            return;
        // Parsed off the interface thread: the answer comes from outside.
        GlobalQueue::async([self, complete, status, body, version] {
            const UpdateStatus result = judge(complete, status, *body, version);
            // The background step only passes the guarded pointer on. It is tested and used on the
            // main queue, where the status and its signal belong.
            MainQueue::async([self, result] {
                if (self)
                    self->finish(result);
            });
        });
    });
}

// The status is stored first, because announce and the toast's button read the release address
// from it.
void UpdateChecker::finish(const UpdateStatus& result)
{
    setStatus(result);
    // Cleared whatever the result, so a check that no tick asked for does not show a toast later
    // on.
    const bool announcing = std::exchange(announceNext, false);
    if (announcing && result.isAvailable())
        announce(result.version);
}

// Passes over a check when the last one began less than the interval ago, unless it failed: with
// an interval of 3600 and a check 600 ago, nothing happens after a success, but a failure is tried
// again. The first call has no earlier check and goes straight on.
void UpdateChecker::checkIfDue(double interval)
{
    if (s.sandboxed && s.sandboxed())
        return;
    if (s.checksEnabled && !s.checksEnabled())
        return;
    if (!updateURL())
        return;
    if (lastCheck) {
        const double elapsed = clock().now() - *lastCheck;
        if (elapsed < interval && current.kind != UpdateStatus::Kind::failed)
            return;
    }
    check();
}

// A second call does nothing. The flag is set only when a check is possible, so a call that came
// too early can be repeated.
void UpdateChecker::start()
{
    if (!canCheck() || started)
        return;
    started = true;
    QPointer<UpdateChecker> self(this);
    clock().after(firstTickSeconds, [self] {
        if (self)
            self->tick();
    });
    scheduleTicks();
}

// Each run arms the next one, and the chain ends when the checker is gone. It continues while
// checks are switched off, since only tick looks at the setting; switching them on again takes
// effect at the next tick.
void UpdateChecker::scheduleTicks()
{
    QPointer<UpdateChecker> self(this);
    clock().after(tickIntervalSeconds, [self] {
        if (!self)
            return;
        self->tick();
        self->scheduleTicks();
    });
}

void UpdateChecker::tick()
{
    if (s.checksEnabled && !s.checksEnabled())
        return;
    // Set before the check so that finish finds it. If a check is already running, its answer is
    // announced instead. The interval 0 below leaves the pace to the timers.
    announceNext = true;
    checkIfDue(0);
}

void UpdateChecker::announce(const QString& version)
{
    using UpdateCheckerLocal::pick;
    UserDefaults& store = defaults();
    const double now = s.wallSeconds ? s.wallSeconds() : double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    // Stays quiet when the same version was announced within the quiet time; another version is
    // shown at once. A record with missing or wrongly typed fields counts as none and is
    // overwritten below.
    if (const std::optional<QVariantMap> record = store.mapValue(announcedKey)) {
        const QVariant stored = record->value(QStringLiteral("version"));
        const QVariant at = record->value(QStringLiteral("at"));
        const bool isNumber = at.typeId() == QMetaType::Double || at.typeId() == QMetaType::LongLong;
        if (stored.typeId() == QMetaType::QString && stored.toString() == version && isNumber
            && now - at.toDouble() < announceQuietSeconds)
            return;
    }
    store.setObject(
        announcedKey, QVariantMap { { QStringLiteral("version"), version }, { QStringLiteral("at"), now } });

    const QString running = s.currentVersion ? s.currentVersion() : QStringLiteral("1.0");
    // Names the home page's host, or the release page's host if there is no home page. With
    // neither, the sentence about downloading is left out.
    QString host = s.homePage ? (s.homePage() ? s.homePage()->host() : QString()) : QString();
    if (host.isEmpty() && current.url)
        host = current.url->host();
    const QString title = Lang::pick(QStringLiteral("Vantle %1 is available").arg(version),
        QStringLiteral("Đã có Vantle %1").arg(version));
    QString subtitle = Lang::pick(
        QStringLiteral("You have %1.").arg(running), QStringLiteral("Máy đang dùng bản %1.").arg(running));
    if (!host.isEmpty())
        subtitle += Lang::pick(QStringLiteral(" Download the new version from %1.").arg(host),
            QStringLiteral(" Tải bản mới tại %1.").arg(host));
    if (!s.showToast)
        return;
    // The toast can outlive the checker, so its button goes through a guarded pointer.
    QPointer<UpdateChecker> self(this);
    s.showToast(
        title, subtitle, pick("Download", "Tải về"),
        [self] {
            if (self)
                self->download();
        },
        pick("Later", "Để sau"));
}

// Tries the page of the available release, then the home page, and reports that there is none if
// neither can be opened. An empty openPage entry also ends in that report.
void UpdateChecker::download()
{
    if (current.isAvailable() && current.url && s.openPage) {
        s.openPage(*current.url);
        return;
    }
    const std::optional<QUrl> home = s.homePage ? s.homePage() : std::nullopt;
    if (home && s.openPage) {
        s.openPage(*home);
        return;
    }
    if (s.reportNoPage)
        s.reportNoPage();
}
