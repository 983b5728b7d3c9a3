#include "KivShell/History/HistoryReadLanes.h"

#include "KivShell/History/SQLiteDB.h"

#include "TestSupport.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// A gate jobs wait at until the test opens it (or a few seconds pass, so that a fault shows as a
// failed expectation instead of a hung test).
class ReadLanesGate {
public:
    void open()
    {
        std::lock_guard lock(mutex);
        opened = true;
        changed.notify_all();
    }
    bool wait()
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [this] { return opened; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool opened = false;
};

// What the lanes did with the jobs, filled from their threads.
struct ReadLanesJournal {
    std::mutex mutex;
    QStringList events;
    std::atomic<int> running { 0 };
    std::atomic<int> mostRunning { 0 };

    void add(const QString& event)
    {
        std::lock_guard lock(mutex);
        events.append(event);
    }
    QStringList read()
    {
        std::lock_guard lock(mutex);
        return events;
    }
    // A job that notes its start, waits at the gate (when one is given) and notes its end; a job
    // that was given up notes only that.
    HistoryReadLanes::Work job(const QString& name, ReadLanesGate* gate = nullptr)
    {
        return [this, name, gate](HistoryReadLanes::Connection* connection) {
            if (!connection) {
                add(name + QStringLiteral(" given up"));
                return;
            }
            const int now = ++running;
            for (int most = mostRunning; now > most && !mostRunning.compare_exchange_weak(most, now);) { }
            add(name + QStringLiteral(" started"));
            if (gate && !gate->wait())
                add(name + QStringLiteral(" timed out"));
            --running;
            add(name + QStringLiteral(" done"));
        };
    }
};

TEST(HistoryReadLanes, ANewerJobRunsBesideOneThatCannotStop)
{
    ReadLanesJournal journal;
    ReadLanesGate slow;
    std::atomic<bool> abandoned { false };
    // Declared last: its jobs finish before what they use goes.
    HistoryReadLanes lanes(QStringLiteral("test.lanes.read"));
    lanes.async(journal.job(QStringLiteral("old"), &slow), [&] { return abandoned.load(); });
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return journal.read().contains(QStringLiteral("old started")); }));
    abandoned = true;

    lanes.async(journal.job(QStringLiteral("new")));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return journal.read().contains(QStringLiteral("new done")); }));
    slow.open();
    lanes.flush();
    EXPECT_EQ(journal.read(), (QStringList { "old started", "new started", "new done", "old done" }));
}

TEST(HistoryReadLanes, WithBothLanesBusyANewerJobReplacesAnAbandonedWaitingOne)
{
    ReadLanesJournal journal;
    ReadLanesGate first;
    ReadLanesGate second;
    std::atomic<int> newest { 0 };
    HistoryReadLanes lanes(QStringLiteral("test.lanes.read"));
    // Each job is abandoned once a newer one is asked for, as the search window's runs are.
    const auto ask = [&](const QString& name, ReadLanesGate* gate) {
        const int number = ++newest;
        lanes.async(journal.job(name, gate), [&newest, number] { return newest.load() != number; });
    };
    ask(QStringLiteral("1"), &first);
    ask(QStringLiteral("2"), &second);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return journal.running == 2; }));

    ask(QStringLiteral("3"), nullptr);
    ask(QStringLiteral("4"), nullptr);
    // The third one waited and is given up on the asking thread at once, never run.
    EXPECT_EQ(journal.read().filter(QStringLiteral("3")), QStringList { "3 given up" });
    EXPECT_FALSE(journal.read().contains(QStringLiteral("4 started")));

    first.open();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return journal.read().contains(QStringLiteral("4 done")); }));
    second.open();
    lanes.flush();
    EXPECT_EQ(journal.mostRunning, 2);
    EXPECT_EQ(journal.read().filter(QStringLiteral("4")), (QStringList { "4 started", "4 done" }));
}

TEST(HistoryReadLanes, WaitingJobsNobodyAbandonedAllRunInOrder)
{
    // Lanes are freed one at a time, so which job a lane takes shows the order of the line: two
    // lanes freed together start their jobs in whatever order their threads run.
    ReadLanesJournal journal;
    ReadLanesGate first;
    ReadLanesGate second;
    ReadLanesGate third;
    HistoryReadLanes lanes(QStringLiteral("test.lanes.read"));
    lanes.async(journal.job(QStringLiteral("a"), &first));
    lanes.async(journal.job(QStringLiteral("b"), &second));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return journal.running == 2; }));
    lanes.async(journal.job(QStringLiteral("c"), &third));
    lanes.async(journal.job(QStringLiteral("d")));
    lanes.async(journal.job(QStringLiteral("e")));

    first.open();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return journal.read().contains(QStringLiteral("c started")); }));
    EXPECT_FALSE(journal.read().contains(QStringLiteral("d started")));
    // The other lane takes d, then e once d is done; c holds its lane meanwhile.
    second.open();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return journal.read().contains(QStringLiteral("e done")); }));
    third.open();
    lanes.flush();
    const QStringList events = journal.read();
    EXPECT_EQ(events.filter(QStringLiteral("given up")), QStringList());
    EXPECT_LT(events.indexOf(QStringLiteral("d started")), events.indexOf(QStringLiteral("e started")));
    EXPECT_EQ(events.filter(QStringLiteral("done")).size(), 5);
    EXPECT_EQ(journal.mostRunning, 2);
}

// A search splits its work between its lane's connection and that lane's second one: two searches
// at once never share a connection, and the second connection runs on a thread of its own.
TEST(HistoryReadLanes, EachLaneHandsWorkToASecondConnectionOfItsOwn)
{
    QTemporaryDir dir;
    ReadLanesGate gate;
    std::mutex mutex;
    QSet<const SQLiteDB*> used;
    QStringList besideAnswers;
    HistoryReadLanes lanes(QStringLiteral("test.lanes.read"));
    lanes.open([&dir] { return SQLiteDB::open(dir.filePath(QStringLiteral("h.sqlite")), false); });
    std::atomic<int> holding { 0 };
    for (int search = 0; search < 2; ++search) {
        lanes.async([&](HistoryReadLanes::Connection* connection) {
            ASSERT_TRUE(connection && connection->db);
            ++holding;
            // Both searches are under way before either hands work over.
            gate.wait();
            const std::thread::id own = std::this_thread::get_id();
            std::future<bool> answer = connection->beside([&, own](SQLiteDB& other) {
                std::lock_guard lock(mutex);
                used.insert(&other);
                return std::this_thread::get_id() != own && &other != connection->db.get();
            });
            {
                std::lock_guard lock(mutex);
                used.insert(connection->db.get());
            }
            const bool ranApart = answer.get();
            std::lock_guard lock(mutex);
            besideAnswers.append(ranApart ? QStringLiteral("apart") : QStringLiteral("same"));
        });
    }
    ASSERT_TRUE(TestSupport::waitUntil([&] { return holding == 2; }));
    gate.open();
    lanes.flush();
    EXPECT_EQ(besideAnswers, (QStringList { "apart", "apart" }));
    EXPECT_EQ(used.size(), 4);

    // Closed lanes have no second connection: the job never runs and the answer is false.
    lanes.open({});
    bool ran = false;
    std::optional<bool> answer;
    lanes.async([&](HistoryReadLanes::Connection* connection) {
        answer = connection->beside([&ran](SQLiteDB&) { return ran = true; }).get();
    });
    lanes.flush();
    EXPECT_EQ(answer, std::optional<bool>(false));
    EXPECT_FALSE(ran);
}

} // namespace
