#pragma once

#include "KivKit/Runtime/KitClock.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class UserDefaults;

// Asks a satisfied user for a review: only after 8 successes (a saved shot, a "saved" toast) and
// 3 days since the first, at most once per version and once per 120 days, 2.5 s after the success
// that made the user eligible. The sandboxed build opens the review page; the direct build asks
// with its own alert (copy a link for a friend, send feedback, not now). Main thread.
class ReviewPrompt : public QObject {
    Q_OBJECT
public:
    enum class Answer { copyLink, feedback, notNow };

    struct Services {
        UserDefaults* defaults = nullptr; // null: the application's store
        KitClock* clock = nullptr; // null: the real clock
        std::function<QDateTime()> now;
        // The running version; empty when the program does not say.
        std::function<QString()> version;
        std::function<bool()> sandboxed;
        // The usage counts' track.
        std::function<void(const QString& event, const QMap<QString, QString>& parameters)> track;
        // The alert, run modally; `copyLink` and `feedback` are offered only when their page exists.
        std::function<Answer(bool offerCopyLink, bool offerFeedback)> ask;
        std::function<bool(const QUrl&)> openPage;
        std::function<void(const QString& text)> copyText;
        // The "Link copied" toast (a "saved" toast: it counts a success too).
        std::function<void(const QString& title)> toast;
        std::function<std::optional<QUrl>()> homePage;
        std::function<std::optional<QUrl>()> supportPage;
        std::function<std::optional<QUrl>()> reviewPage;
        // Whether a modal question may come up now (no capture under way); else it waits.
        std::function<bool()> canAsk;

        static Services standard();
    };

    static ReviewPrompt& shared();
    explicit ReviewPrompt(Services services, QObject* parent = nullptr);

    // Counts one success and, when the user is eligible, schedules the request.
    void noteSuccess();
    // The scheduled request: records it, counts the usage event, then opens the review page
    // (sandboxed) or shows the alert.
    void requestReview();
    void showFallback();
    bool isPending() const { return pending; }

    // The home page with the campaign query the copied link carries.
    static QString friendLink(const QUrl& home);

    static constexpr int minSuccesses = 8;
    static constexpr double minDaysSeconds = 259'200;
    static constexpr double askGapSeconds = 10'368'000;
    static constexpr double delaySeconds = 2.5;
    static constexpr double askRetrySeconds = 1;
    static inline const QString firstUseKey = QStringLiteral("review.firstUse");
    static inline const QString countKey = QStringLiteral("review.successCount");
    static inline const QString askedVersionKey = QStringLiteral("review.askedVersion");
    static inline const QString lastAskKey = QStringLiteral("review.lastAsk");

private:
    UserDefaults& defaults() const;
    KitClock& clock() const;
    QDateTime now() const;
    void scheduleRequest(double seconds);

    Services s;
    bool pending = false;
};
