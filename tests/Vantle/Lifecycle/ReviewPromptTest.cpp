// When the review prompt asks (8 successes, 3 days since the first, once per version, once per
// 120 days, one request for successes close together) and what each answer does.
#include "Vantle/Lifecycle/ReviewPrompt.h"

#include "ManualClock.h"
#include "Platform/UserDefaults.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Keeps two separate times: `now` is the date the prompt reads, while `clock` drives its delay.
// Moving one leaves the other where it is, so a test can let days pass without firing a scheduled
// request, or fire one without changing the date.
class ReviewPromptTest : public ::testing::Test {
protected:
    ReviewPrompt::Services services()
    {
        // Each callback reads the fixture's members when it is called, so a test may change
        // `version`, `answer` or a page after the prompt is built and the prompt sees the new
        // value.
        ReviewPrompt::Services s;
        s.defaults = &store;
        s.clock = &clock;
        s.now = [this] { return now; };
        s.version = [this] { return version; };
        s.sandboxed = [this] { return sandboxed; };
        s.track = [this](const QString& event, const QMap<QString, QString>& parameters) {
            // Only the channel is kept of the parameters, so an entry reads like
            // "review_prompt_requested web".
            tracked << event + u' ' + parameters.value(QStringLiteral("channel"));
        };
        s.ask = [this](bool copy, bool feedback) {
            offers << std::pair { copy, feedback };
            return answer;
        };
        s.openPage = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        s.copyText = [this](const QString& text) { copied << text; };
        s.toast = [this](const QString& title) { toasts << title; };
        s.homePage = [this] { return home; };
        s.supportPage = [this] { return support; };
        s.reviewPage = [this] { return review; };
        // The moment always counts as right for a question here, so only the counting rules decide
        // whether the prompt asks.
        s.canAsk = [] { return true; };
        return s;
    }

    // `count` successes, each `apart` seconds after the last; then the 2.5 s delay passes.
    void succeed(ReviewPrompt& prompt, int count, double apart = 60)
    {
        // The date moves after each success, so the first one is stamped with the starting time,
        // and `now` ends one step past the last: eight successes from 9:00 leave it at 9:08.
        for (int i = 0; i < count; ++i) {
            prompt.noteSuccess();
            now = now.addMSecs(qint64(apart * 1000));
        }
        // Fires a request if one was scheduled. `now` stays put, so the ask carries the date the
        // loop ended on.
        clock.advance(ReviewPrompt::delaySeconds);
    }

    // Takes fractions of a day as well, down to whole seconds. It does not advance `clock`, so a
    // pending request stays pending.
    void passDays(double days) { now = now.addSecs(qint64(days * 86400)); }

    // Declared before `store`, whose path is taken from it; members are built in this order and
    // destroyed in reverse.
    QTemporaryDir folder;
    UserDefaults store { folder.filePath(QStringLiteral("defaults.json")) };
    ManualClock clock;
    QDateTime now = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
    QString version = QStringLiteral("1.4");
    bool sandboxed = false;
    ReviewPrompt::Answer answer = ReviewPrompt::Answer::notNow;
    std::optional<QUrl> home = QUrl(QStringLiteral("https://vantle.example"));
    std::optional<QUrl> support = QUrl(QStringLiteral("https://vantle.example/support"));
    std::optional<QUrl> review = QUrl(QStringLiteral("https://vantle.example/review"));
    QStringList tracked;
    QList<std::pair<bool, bool>> offers;
    QList<QUrl> opened;
    QStringList copied;
    QStringList toasts;
};

TEST_F(ReviewPromptTest, AsksAfterEightSuccessesOverThreeDays)
{
    ReviewPrompt prompt(services());
    succeed(prompt, 8);
    EXPECT_TRUE(offers.isEmpty()) << "eight successes on the first day ask nothing";
    EXPECT_EQ(store.integerValue(ReviewPrompt::countKey), 8);
    // Puts the ninth success 3 days and 8 minutes after the first, just past the waiting time.
    passDays(3);
    succeed(prompt, 1);
    ASSERT_EQ(offers.size(), 1);
    EXPECT_EQ(tracked, QStringList { QStringLiteral("review_prompt_requested web") });
    // Asking uses up the successes, so the next request has to earn its eight anew.
    EXPECT_EQ(store.integerValue(ReviewPrompt::countKey), 0);
    EXPECT_EQ(store.stringValue(ReviewPrompt::askedVersionKey), QStringLiteral("1.4"));
    EXPECT_EQ(store.dateValue(ReviewPrompt::lastAskKey), now);
}

TEST_F(ReviewPromptTest, OncePerVersionAndOncePerHundredTwentyDays)
{
    ReviewPrompt prompt(services());
    succeed(prompt, 8);
    passDays(3);
    succeed(prompt, 1);
    ASSERT_EQ(offers.size(), 1);

    // 200 days and 30 successes satisfy both the 120 days and the count, which leaves the version
    // as the only thing holding the request back.
    passDays(200);
    succeed(prompt, 30);
    EXPECT_EQ(offers.size(), 1) << "never again in 1.4";

    struct Row {
        const char* name;
        double daysSinceAsk;
        int successes;
        bool asks;
    };
    // Each row sits one step from a limit: 119 and 121 days around 120, 7 and 8 successes around
    // 8.
    const Row rows[] = {
        { "a new version within 120 days", 119, 8, false },
        { "a new version after 120 days, 7 new successes", 121, 7, false },
        { "a new version after 120 days, 8 new successes", 121, 8, true },
    };
    int version15 = 5;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from the first request in 1.4, in a version of its own.
        store.setString(ReviewPrompt::askedVersionKey, QStringLiteral("1.4"));
        store.setDate(ReviewPrompt::lastAskKey, now);
        store.setInteger(ReviewPrompt::countKey, 0);
        // Gives 1.5, 1.6 and 1.7, so the version rule never decides a row.
        version = QStringLiteral("1.%1").arg(version15++);
        const qsizetype before = offers.size();
        passDays(row.daysSinceAsk);
        // With no time between successes, the days since the last ask stay exactly those of the
        // row.
        succeed(prompt, row.successes, 0);
        EXPECT_EQ(offers.size() > before, row.asks);
    }
}

TEST_F(ReviewPromptTest, SuccessesWhileARequestIsScheduledScheduleNothingMore)
{
    // A first use ten days back and a count of 7 make the very next success the eighth, so one
    // call is enough to schedule a request.
    store.setDate(ReviewPrompt::firstUseKey, now.addDays(-10));
    store.setInteger(ReviewPrompt::countKey, 7);
    ReviewPrompt prompt(services());
    prompt.noteSuccess();
    EXPECT_TRUE(prompt.isPending());
    // One second is less than the delay, so the second success arrives while the first request is
    // still waiting.
    clock.advance(1);
    prompt.noteSuccess();
    // Runs well past the delay, so a second request scheduled by the later success would show up
    // as another offer.
    clock.advance(ReviewPrompt::delaySeconds * 3);
    EXPECT_EQ(offers.size(), 1);
    EXPECT_FALSE(prompt.isPending());
}

TEST_F(ReviewPromptTest, WrongTypedValuesReadAsAbsent)
{
    // A first use that is no date starts now; a count that is no number starts at 0; a last ask that
    // is no date means never asked.
    store.setString(ReviewPrompt::firstUseKey, QStringLiteral("long ago"));
    // Read as a number, this text would put the count at 100 after one success instead of the 1
    // expected below.
    store.setString(ReviewPrompt::countKey, QStringLiteral("99"));
    store.setString(ReviewPrompt::lastAskKey, QStringLiteral("yesterday"));
    store.setInteger(ReviewPrompt::askedVersionKey, 14);
    ReviewPrompt prompt(services());
    succeed(prompt, 1);
    // The first use was stamped at the success itself, and succeed() then moved `now` on by 60
    // seconds.
    EXPECT_EQ(store.dateValue(ReviewPrompt::firstUseKey), now.addMSecs(-60'000));
    EXPECT_EQ(store.integerValue(ReviewPrompt::countKey), 1);
    passDays(3);
    // Seven more on top of the one counted above make eight, so a single request follows.
    succeed(prompt, 7);
    EXPECT_EQ(offers.size(), 1);
}

TEST_F(ReviewPromptTest, AnswersCopyTheLinkOpenSupportOrDoNothing)
{
    struct Row {
        const char* name;
        ReviewPrompt::Answer answer;
        QStringList copied;
        QStringList toasts;
        QList<QUrl> opened;
    };
    // The copied link is the home page with campaign parameters added, while feedback opens the
    // support page unchanged.
    const Row rows[] = {
        { "copy link", ReviewPrompt::Answer::copyLink,
            { QStringLiteral(
                "https://vantle.example?utm_source=app&utm_medium=review_prompt&utm_campaign=v2_review") },
            { QStringLiteral("Link copied") }, {} },
        { "feedback", ReviewPrompt::Answer::feedback, {}, {},
            { QUrl(QStringLiteral("https://vantle.example/support")) } },
        { "not now", ReviewPrompt::Answer::notNow, {}, {}, {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        copied.clear(), toasts.clear(), opened.clear(), offers.clear();
        answer = row.answer;
        ReviewPrompt prompt(services());
        // Goes straight to the question, past the count, the dates and the delay, so that only the
        // answer matters.
        prompt.showFallback();
        EXPECT_EQ(offers, (QList<std::pair<bool, bool>> { { true, true } }));
        EXPECT_EQ(copied, row.copied);
        EXPECT_EQ(toasts, row.toasts);
        EXPECT_EQ(opened, row.opened);
    }
}

TEST_F(ReviewPromptTest, TheAlertOffersOnlyThePagesTheBuildHas)
{
    ReviewPrompt prompt(services());
    home.reset();
    prompt.showFallback();
    support.reset();
    prompt.showFallback(); // nothing to offer: no question at all
    // Only the first call left an entry: without a home page the copy button is off and feedback
    // stays.
    EXPECT_EQ(offers, (QList<std::pair<bool, bool>> { { false, true } }));
}

TEST_F(ReviewPromptTest, TheSandboxedBuildOpensTheReviewPageInsteadOfTheAlert)
{
    sandboxed = true;
    ReviewPrompt prompt(services());
    prompt.requestReview();
    // The channel differs from the "web" of the ordinary build, and the review page opens without
    // a question first.
    EXPECT_EQ(tracked, QStringList { QStringLiteral("review_prompt_requested appstore") });
    EXPECT_EQ(opened, QList<QUrl> { *review });
    EXPECT_TRUE(offers.isEmpty());
}

} // namespace
