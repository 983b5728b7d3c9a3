/*
 * Checks when a search model starts a run, what it asks for and whose results it keeps. Most tests
 * capture each run in a fake search and move a manual clock, so a completion can be called late,
 * out of order or after the model is gone, with no real waiting. The last test uses a real history
 * store instead: it blocks the first run inside its superseded check, lets a second run finish,
 * then releases the first and expects its rows to be dropped.
 */
#include "KivShell/Search/SearchModel.h"

#include "tests/KivShell/support/HistoryTestSupport.h"

#include "KivKit/Notifications.h"
#include "ManualClock.h"
#include "Platform/NotificationCenter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// A search whose runs finish only when the test says so, in any order.
struct FakeSearch {
    // One captured call. Both callbacks are kept, so a test can ask whether the run is outdated or
    // finish it long after the call returned.
    struct Run {
        SearchModel::Request request;
        std::function<bool()> superseded;
        std::function<void(QList<HistoryEntry>, QStringList)> completion;
    };
    QList<Run> runs;

    // The returned function holds a pointer to this object, so the fake must outlive the model.
    // The fixture owns the fake and each test owns its model, which gives that order.
    SearchModel::Search source()
    {
        return [this](const SearchModel::Request& request, std::function<bool()> superseded,
                   std::function<void(QList<HistoryEntry>, QStringList)> completion) {
            runs.append({ request, std::move(superseded), std::move(completion) });
        };
    }
    static QList<HistoryEntry> rows(const QStringList& ids)
    {
        QList<HistoryEntry> entries;
        for (const QString& id : ids) {
            HistoryEntry entry;
            entry.id = id;
            entries.append(entry);
        }
        return entries;
    }
};

QStringList resultIds(const QList<HistoryEntry>& entries)
{
    QStringList list;
    for (const HistoryEntry& entry : entries)
        list.append(entry.id);
    return list;
}

class SearchModelTest : public ::testing::Test {
protected:
    // `now` is read through a callback and the clock through a pointer, so both belong to the
    // fixture and must outlive the model.
    SearchModel::Sources sources(bool observe = false)
    {
        SearchModel::Sources s;
        s.search = fake.source();
        s.now = [this] { return now; };
        s.clock = &clock;
        s.observe = observe;
        return s;
    }
    FakeSearch fake;
    ManualClock clock;
    // Half a minute past midnight separates "today" from "the last 24 hours": the first starts 30
    // s ago, the second would start on 9 March at 00:00:30.
    QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(0, 0, 30), Qt::LocalTime);
};

TEST_F(SearchModelTest, TypingIsDebouncedAndFiltersRunAtOnce)
{
    SearchModel model(sources());
    // The five edits span 0.25 s, more than the 0.12 s delay, so a delay counted from the first
    // edit would fire inside the loop. It has to restart with each edit.
    for (const char* text : { "i", "in", "inv", "invo", "invoi" }) {
        model.setQuery(text);
        clock.advance(0.05);
    }
    EXPECT_TRUE(fake.runs.isEmpty());
    clock.advance(0.12);
    ASSERT_EQ(fake.runs.size(), 1);
    EXPECT_EQ(fake.runs[0].request.query, QStringLiteral("invoi"));
    EXPECT_EQ(fake.runs[0].request.limit, 600);

    // The clock stands still between these calls and the check, so each filter must start its own
    // run at once: one run becomes three.
    model.setApp(QStringLiteral("Firefox"));
    model.setAnnotatedOnly(true);
    ASSERT_EQ(fake.runs.size(), 3);
    EXPECT_EQ(fake.runs[2].request.app, QStringLiteral("Firefox"));
    EXPECT_TRUE(fake.runs[2].request.annotatedOnly);
    // A leftover delayed run would show up here as a fourth.
    clock.advance(1);
    EXPECT_EQ(fake.runs.size(), 3);
}

TEST_F(SearchModelTest, OnlyTheNewestRunIsApplied)
{
    SearchModel model(sources());
    // Neither run has completed when the second starts, so starting it is enough to mark the first
    // as superseded.
    model.run();
    model.run();
    ASSERT_EQ(fake.runs.size(), 2);
    EXPECT_TRUE(fake.runs[0].superseded());
    EXPECT_FALSE(fake.runs[1].superseded());

    // Elapsed time follows the manual clock from the start of the run to its completion: 0.25 s
    // gives exactly 250 ms.
    clock.advance(0.25);
    fake.runs[1].completion(FakeSearch::rows({ QStringLiteral("new") }), { QStringLiteral("App") });
    EXPECT_EQ(resultIds(model.results()), QStringList { QStringLiteral("new") });
    EXPECT_EQ(model.elapsedMs(), 250);
    EXPECT_EQ(model.apps(), QStringList { QStringLiteral("App") });

    // The older run finishes last: it never replaces the newer results.
    fake.runs[0].completion(FakeSearch::rows({ QStringLiteral("old") }), {});
    EXPECT_EQ(resultIds(model.results()), QStringList { QStringLiteral("new") });
    EXPECT_EQ(model.runID(), 2);
}

TEST_F(SearchModelTest, DateCutOffs)
{
    struct Case {
        const char* name;
        DateFilter filter;
        std::optional<QDateTime> expected;
    };
    // 30 s after local midnight: "today" must not reach back into yesterday.
    const Case cases[] = {
        { "any", DateFilter::any, std::nullopt },
        { "today is local midnight", DateFilter::today,
            QDateTime(QDate(2026, 3, 10), QTime(0, 0), Qt::LocalTime) },
        { "7 days are rolling", DateFilter::week, now.addSecs(-604800) },
        { "30 days are rolling", DateFilter::month, now.addSecs(-2592000) },
    };
    SearchModel model(sources());
    // Setting a date filter must start a run each time, even for "any" on a fresh model, because
    // `last()` needs a non-empty list. The rolling cases count seconds back from `now`: 604800 is
    // 7 × 86400 and lands on 3 March, 2592000 is 30 × 86400 and lands on 8 February.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.setDate(c.filter);
        EXPECT_EQ(fake.runs.last().request.since, c.expected);
    }
    EXPECT_EQ(DateFilters::fromRaw(QStringLiteral("week")), DateFilter::week);
    // Raw values are case-sensitive, and an unknown one gives no filter instead of a default.
    EXPECT_EQ(DateFilters::fromRaw(QStringLiteral("Week")), std::nullopt);
}

TEST_F(SearchModelTest, HistoryChangesSearchAgainAndAGoneModelIgnoresLateWork)
{
    auto model = std::make_unique<SearchModel>(sources(true));
    NotificationCenter::defaultCenter().post(KivShellHistoryDidChange);
    ASSERT_EQ(fake.runs.size(), 1);
    // This leaves a delayed run pending when the model is destroyed. Together with the unfinished
    // first run and the observer, that makes three ways for late work to reach a dead model; the
    // run count must stay at 1 through all of them.
    model->setQuery(QStringLiteral("x"));
    auto completion = fake.runs[0].completion;
    model.reset();
    clock.advance(1);
    completion({}, {});
    NotificationCenter::defaultCenter().post(KivShellHistoryDidChange);
    EXPECT_EQ(fake.runs.size(), 1);
}

// Over a real history: the first run is held inside the store's read queue (as a prefix lookup that
// SQLite cannot interrupt would hold it) and then finishes with real rows after the newer run. The
// newer run must not wait for it, and its results must stay.
class SearchModelHistoryTest : public ::testing::Test, protected HistoryTestSupport::StoreFixture {
protected:
    void SetUp() override
    {
        open();
        // Both titles contain "march", but "invoice" matches A alone and "receipt" matches B
        // alone, so an id tells which run brought it.
        for (const auto& [id, title] : { std::pair("A", "invoice march"), std::pair("B", "receipt march") }) {
            HistoryRecord record = HistoryTestSupport::unsavedRecord(
                QLatin1String(id), HistoryTestSupport::sampleImage(4, 4), now());
            record.windowTitle = QLatin1String(title);
            store->record(record, false);
        }
        HistoryTestSupport::settle(*store);
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
};

TEST_F(SearchModelHistoryTest, TheNewestRunWinsAndAnOlderOneFinishingLaterIsDropped)
{
    // The ids each completion brought, in the order they arrived.
    QStringList arrived;
    SearchModel::Sources sources;
    sources.observe = false;
    sources.search = [this, &arrived](const SearchModel::Request& request, std::function<bool()> superseded,
                         std::function<void(QList<HistoryEntry>, QStringList)> completion) {
        const bool held = request.query == QStringLiteral("invoice");
        // The held run answers "not superseded" once released, so that it really reads its rows.
        std::function<bool()> check = superseded;
        if (held) {
            check = [this] {
                std::unique_lock lock(mutex);
                // The five-second limit keeps a failing test from blocking the store for good.
                // After the release, later calls return at once because the predicate already
                // holds.
                changed.wait_for(lock, std::chrono::seconds(5), [this] { return released; });
                return false;
            };
        }
        store->search(
            request.query, request.app, request.since, request.annotatedOnly, request.limit,
            [this, &arrived, completion](QList<HistoryEntry> rows) {
                // Ids are noted before the rows are moved on, and also for a run the model will
                // drop. That proves the old run really delivered rows.
                arrived.append(resultIds(rows).join(QLatin1Char(',')));
                completion(std::move(rows), store->appNames());
            },
            check);
    };
    SearchModel model(sources);
    QStringList applied;
    // Collects ids from every change, so an old result shown even briefly would leave an "A" here.
    QObject::connect(&model, &SearchModel::resultsChanged, [&] {
        for (const HistoryEntry& entry : model.results())
            applied.append(entry.id);
    });

    model.setQuery(QStringLiteral("invoice"));
    // Starts the search without waiting for the typing delay. The final run ID of 2 also shows
    // that the delays begun by `setQuery` add no extra run.
    model.run();
    model.setQuery(QStringLiteral("receipt"));
    model.run();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !applied.isEmpty(); }))
        << "the newer run waited for the held one";
    {
        // The flag is set under the lock; otherwise the waiter could test it, miss the
        // notification and sleep until its time limit.
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    ASSERT_TRUE(TestSupport::waitUntil([&] { return arrived.size() == 2; }));
    // Lets work still queued on the main thread finish, so that a wrongly applied "A" would be
    // seen below.
    TestSupport::drainMainQueue();

    EXPECT_EQ(arrived, (QStringList { "B", "A" }));
    EXPECT_EQ(applied, QStringList { "B" });
    EXPECT_EQ(resultIds(model.results()), QStringList { "B" });
    EXPECT_EQ(model.runID(), 2);
}

} // namespace
