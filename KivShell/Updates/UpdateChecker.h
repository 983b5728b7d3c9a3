#pragma once

#include "KivKit/Runtime/KitClock.h"
#include "KivShell/Updates/UpdateStatus.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class UserDefaults;

// Tells the user of the directly distributed build that a newer version exists: fetches the build's
// small JSON feed ({"version": "1.4.2", "url": "https://…"}), compares its version with the running
// one and publishes the outcome as `status`. Checks started by its own timer (20 s after start, then
// every 12 hours) announce a found version once with a toast, and again no sooner than 3 days later.
// It downloads and runs nothing: Download opens a web page. The sandboxed build and a build without
// a feed never check and stay `idle`. Main thread.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    struct Services {
        KitClock* clock = nullptr; // null: the real clock
        UserDefaults* defaults = nullptr; // null: the application's store
        // The feed address; none when the build has none.
        std::function<std::optional<QUrl>()> feed;
        std::function<bool()> sandboxed;
        // The "privacy.checkUpdates" setting.
        std::function<bool()> checksEnabled;
        std::function<QString()> currentVersion;
        // Seconds since 1970, for the announcement record.
        std::function<double()> wallSeconds;
        // The product's home page and its host name (the toast names it).
        std::function<std::optional<QUrl>()> homePage;
        // Opens a page in the browser.
        std::function<bool(const QUrl&)> openPage;
        // The announcement toast with its Download and Later buttons.
        std::function<void(const QString& title, const QString& subtitle, const QString& download,
            std::function<void()> onDownload, const QString& later)>
            showToast;
        // Said when Download has no page to open at all (the build names none).
        std::function<void()> reportNoPage;
        int timeoutMs = 15'000;

        // The program's own: the build's addresses, the settings, the toast centre, the browser.
        static Services standard();
    };

    static UpdateChecker& shared();
    explicit UpdateChecker(Services services, QObject* parent = nullptr);
    ~UpdateChecker() override;

    const UpdateStatus& status() const { return current; }
    // The feed address; none when the build has none.
    std::optional<QUrl> updateURL() const;
    // Whether this build ever checks (not sandboxed, a feed address).
    bool canCheck() const;

    // Starts a check now, whatever the "privacy.checkUpdates" setting says (the About page's
    // button). One check at a time.
    void check();
    // Starts a check when the setting is on and the last one began `interval` seconds ago or
    // more; a failed check is retried at once.
    void checkIfDue(double interval);
    // The timer: a first tick 20 s from now, then one every 12 hours. Once.
    void start();
    // Opens the available version's page, else the product's home page.
    void download();

    // Whether `candidate` is a newer dotted version than `current` (1.10 > 1.9; 1.2 = 1.2.0).
    static bool isNewer(const QString& candidate, const QString& current);
    // The outcome of an answer: `available` or `latest` for a 2xx JSON object whose "version" is a
    // string, `failed` for anything else.
    static UpdateStatus judge(bool complete, int httpStatus, const QByteArray& body, const QString& current);

    static constexpr double firstTickSeconds = 20;
    static constexpr double tickIntervalSeconds = 43'200;
    static constexpr double announceQuietSeconds = 259'200;
    static inline const QString announcedKey = QStringLiteral("update.announced");

signals:
    void statusChanged();

private:
    void setStatus(const UpdateStatus& status);
    void tick();
    void scheduleTicks();
    void finish(const UpdateStatus& result);
    void announce(const QString& version);
    KitClock& clock() const;
    UserDefaults& defaults() const;

    Services s;
    UpdateStatus current;
    std::optional<double> lastCheck;
    bool started = false;
    bool announceNext = false;
    QPointer<QNetworkAccessManager> session;
};
