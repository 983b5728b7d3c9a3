/*
 * Counts successful uses in the store and, when enough have gathered over enough time, asks the
 * user for a recommendation or feedback. noteSuccess tests the conditions and starts a timer
 * through scheduleRequest, which puts the question off while the moment is busy. requestReview
 * then records the request and either opens the review page or falls back to the alert in
 * showFallback. The stored count, version and dates carry the rules over from one launch to the
 * next; `pending` covers only the wait in this process.
 */
#include "Vantle/Lifecycle/ReviewPrompt.h"

#include "KivKit/Clipboard/Clipboard.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Runtime/Distribution.h"
#include "KivShell/Support/ProductLinks.h"
#include "Platform/UserDefaults.h"
#include "Vantle/Lifecycle/Growth.h"
#include "Vantle/Lifecycle/QuietMoment.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QUrlQuery>

namespace ReviewPromptLocal {

ReviewPrompt::Answer askReviewAlert(bool offerCopyLink, bool offerFeedback)
{
    QMessageBox alert;
    alert.setObjectName(QStringLiteral("KivReviewPrompt"));
    alert.setIcon(QMessageBox::Information);
    alert.setWindowTitle(QStringLiteral("Vantle"));
    alert.setText(Lang::pick(QStringLiteral("Enjoying Vantle?"), QStringLiteral("Bạn thấy Vantle thế nào?")));
    alert.setInformativeText(Lang::pick(
        QStringLiteral(
            "Vantle is made by one person. Telling a friend or sending a line of feedback helps a lot."),
        QStringLiteral(
            "Vantle do một người làm. Giới thiệu cho một người bạn hoặc gửi một dòng góp ý đều giúp "
            "rất nhiều.")));
    // Both stay null when not offered. The results below test for that first, so that a null
    // clickedButton() cannot match a button that was never added and ends as notNow.
    QPushButton* copy = nullptr;
    QPushButton* feedback = nullptr;
    if (offerCopyLink) {
        copy = alert.addButton(
            Lang::pick(QStringLiteral("Copy link for a friend"), QStringLiteral("Chép link gửi bạn bè")),
            QMessageBox::AcceptRole);
        copy->setObjectName(QStringLiteral("copyLink"));
    }
    if (offerFeedback) {
        feedback = alert.addButton(
            Lang::pick(QStringLiteral("Send feedback"), QStringLiteral("Góp ý")), QMessageBox::ActionRole);
        feedback->setObjectName(QStringLiteral("feedback"));
    }
    QPushButton* later = alert.addButton(
        Lang::pick(QStringLiteral("Not now"), QStringLiteral("Để sau")), QMessageBox::RejectRole);
    later->setObjectName(QStringLiteral("notNow"));
    // Return takes the first button offered, in the order copy, feedback, later.
    alert.setDefaultButton(copy ? copy : (feedback ? feedback : later));
    alert.setEscapeButton(later);
    alert.setWindowFlag(Qt::WindowStaysOnTopHint);
    alert.show();
    alert.raise();
    alert.activateWindow();
    alert.exec();
    if (copy && alert.clickedButton() == copy)
        return ReviewPrompt::Answer::copyLink;
    if (feedback && alert.clickedButton() == feedback)
        return ReviewPrompt::Answer::feedback;
    return ReviewPrompt::Answer::notNow;
}

} // namespace ReviewPromptLocal

ReviewPrompt::Services ReviewPrompt::Services::standard()
{
    Services s;
    s.now = [] { return QDateTime::currentDateTimeUtc(); };
    s.version = [] { return QCoreApplication::applicationVersion(); };
    s.sandboxed = &Distribution::isSandboxed;
    s.track = [](const QString& event, const QMap<QString, QString>& parameters) {
        Growth::shared().track(event, parameters);
    };
    s.ask = &ReviewPromptLocal::askReviewAlert;
    s.openPage = &ProductLinks::open;
    s.copyText = &Clipboard::copyString;
    s.toast = [](const QString& title) {
        const auto toast = Kiv::shared().toast;
        if (toast)
            toast(title, std::nullopt, KivMood::saved);
    };
    s.homePage = [] { return ProductLinks::current().homePage(); };
    s.supportPage = [] { return ProductLinks::current().supportPage(); };
    s.reviewPage = [] { return ProductLinks::current().reviewPage(); };
    s.canAsk = &QuietMoment::now;
    return s;
}

ReviewPrompt& ReviewPrompt::shared()
{
    static ReviewPrompt* const prompt = new ReviewPrompt(Services::standard());
    return *prompt;
}

ReviewPrompt::ReviewPrompt(Services services, QObject* parent)
    : QObject(parent)
    , s(std::move(services))
{ }

UserDefaults& ReviewPrompt::defaults() const
{
    return s.defaults ? *s.defaults : UserDefaults::standard();
}

KitClock& ReviewPrompt::clock() const
{
    return s.clock ? *s.clock : KitClock::system();
}

QDateTime ReviewPrompt::now() const
{
    return s.now ? s.now() : QDateTime::currentDateTimeUtc();
}

void ReviewPrompt::noteSuccess()
{
    UserDefaults& store = defaults();
    const QDateTime at = now();
    // A value of another kind is no date: the first use starts now.
    if (!store.dateValue(firstUseKey))
        store.setDate(firstUseKey, at);
    // Counted even while a request is pending or too early, so successes made before the waiting
    // time has passed still go towards the minimum.
    const qint64 count = store.integerValue(countKey).value_or(0) + 1;
    store.setInteger(countKey, count);
    if (pending || count < minSuccesses)
        return;
    const std::optional<QDateTime> firstUse = store.dateValue(firstUseKey);
    // The limit is in seconds and msecsTo counts milliseconds, hence the factor 1000. On the very
    // first use the difference is 0. A clock set back gives a negative difference, which also
    // counts as too early.
    if (!firstUse || firstUse->msecsTo(at) < qint64(minDaysSeconds * 1000))
        return;
    const QString version = s.version ? s.version() : QString();
    // One request for each version: after it the user hears nothing more until the version text
    // changes, however many successes follow.
    if (const std::optional<QString> asked = store.stringValue(askedVersionKey); asked && *asked == version)
        return;
    if (const std::optional<QDateTime> last = store.dateValue(lastAskKey);
        last && last->msecsTo(at) < qint64(askGapSeconds * 1000))
        return;
    // Stays true through all the retries until requestReview clears it, so further successes in
    // the meantime start no second timer.
    pending = true;
    scheduleRequest(delaySeconds);
}

void ReviewPrompt::scheduleRequest(double seconds)
{
    QPointer<ReviewPrompt> self(this);
    clock().after(seconds, [self] {
        if (!self)
            return;
        // A question in the middle of a capture would take the keyboard from the overlay.
        if (self->s.canAsk && !self->s.canAsk()) {
            // Each try sets up the next one, without a limit; the conditions in noteSuccess are
            // not tested again.
            self->scheduleRequest(askRetrySeconds);
            return;
        }
        self->requestReview();
    });
}

void ReviewPrompt::requestReview()
{
    pending = false;
    UserDefaults& store = defaults();
    // Written before the question goes up, so a "Not now" uses up this version too. It also
    // matters while the alert runs its own event loop: a success noted then finds this version
    // already asked and schedules nothing.
    store.setString(askedVersionKey, s.version ? s.version() : QString());
    store.setDate(lastAskKey, now());
    store.setInteger(countKey, 0);
    const bool sandboxed = s.sandboxed && s.sandboxed();
    if (s.track)
        s.track(QStringLiteral("review_prompt_requested"),
            { { QStringLiteral("channel"),
                sandboxed ? QStringLiteral("appstore") : QStringLiteral("web") } });
    // The sandboxed build has no rating sheet of the system: its review page stands in for it.
    if (sandboxed && s.reviewPage && s.openPage) {
        // With a page to open, the request ends here without the alert. A sandboxed build that
        // names no review page goes on to the fallback.
        if (const std::optional<QUrl> page = s.reviewPage()) {
            s.openPage(*page);
            return;
        }
    }
    showFallback();
}

// Adds to the query that the home page already has and does not replace it: "lang=en" becomes
// "lang=en&utm_source=app&utm_medium=review_prompt&utm_campaign=v2_review". The result is
// percent-encoded, ready to paste.
QString ReviewPrompt::friendLink(const QUrl& home)
{
    QUrl link(home);
    QUrlQuery query(link);
    query.addQueryItem(QStringLiteral("utm_source"), QStringLiteral("app"));
    query.addQueryItem(QStringLiteral("utm_medium"), QStringLiteral("review_prompt"));
    query.addQueryItem(QStringLiteral("utm_campaign"), QStringLiteral("v2_review"));
    link.setQuery(query);
    return link.toString(QUrl::FullyEncoded);
}

void ReviewPrompt::showFallback()
{
    const std::optional<QUrl> home = s.homePage ? s.homePage() : std::nullopt;
    const std::optional<QUrl> support = s.supportPage ? s.supportPage() : std::nullopt;
    // A build without either page has nothing to offer: no question without an answer to give.
    if ((!home && !support) || !s.ask)
        return;
    // The two flags decide which buttons appear, and the call returns only when the user has
    // answered. The cases test their page again because `ask` can be replaced and might return an
    // answer that was not offered.
    switch (s.ask(home.has_value(), support.has_value())) {
    case Answer::copyLink:
        if (home && s.copyText) {
            s.copyText(friendLink(*home));
            if (s.toast)
                s.toast(Lang::pick(QStringLiteral("Link copied"), QStringLiteral("Đã chép link")));
        }
        break;
    case Answer::feedback:
        if (support && s.openPage)
            s.openPage(*support);
        break;
    case Answer::notNow:
        break;
    }
}
