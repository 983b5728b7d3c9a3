#include "Platform/MainQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/SerialQueue.h"

#include "TestSupport.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(MainQueueTest, AsyncRunsLaterInCallOrderOnTheMainThread)
{
    std::vector<int> order;
    MainQueue::async([&] { order.push_back(1); });
    std::thread([&] { MainQueue::async([&] { order.push_back(2); }); }).join();
    MainQueue::async([&] {
        EXPECT_TRUE(MainQueue::isMainThread());
        order.push_back(3);
    });
    EXPECT_TRUE(order.empty()) << "async work must not run before the caller returns";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int> { 1, 2, 3 }));
}

TEST(MainQueueTest, CancelledWorkItemNeverRuns)
{
    int ran = 0;
    MainQueue::WorkItem first = MainQueue::after(std::chrono::milliseconds(20), [&] { ran += 1; });
    MainQueue::WorkItem second = MainQueue::after(std::chrono::milliseconds(30), [&] { ran += 10; });
    EXPECT_TRUE(first.isPending());
    first.cancel();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return ran != 0; }));
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(ran, 10);
    EXPECT_FALSE(first.isPending());
    EXPECT_FALSE(second.isPending());
}

TEST(MainQueueTest, DelayedWorkFromAWorkerThreadRunsOnTheMainThread)
{
    std::atomic<bool> onMain { false };
    std::thread([&] {
        MainQueue::after(std::chrono::milliseconds(5), [&] { onMain = MainQueue::isMainThread(); });
    }).join();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return onMain.load(); }));
}

TEST(NotificationCenterTest, ObserversSeeOnlyTheirNameAndStopWithTheirContext)
{
    auto& center = NotificationCenter::defaultCenter();
    QStringList seen;
    auto context = std::make_unique<QObject>();
    center.observe("A", context.get(), [&](const QVariant& object) { seen << object.toString(); });
    center.post("A", QStringLiteral("one"));
    center.post("B", QStringLiteral("other"));
    context.reset();
    center.post("A", QStringLiteral("after"));
    EXPECT_EQ(seen, QStringList { "one" });
}

TEST(NotificationCenterTest, MainQueuePostsArriveLaterInOrderOnTheMainThread)
{
    auto& center = NotificationCenter::defaultCenter();
    QObject context;
    QStringList seen;
    bool allOnMain = true;
    center.observe("Ordered", &context, [&](const QVariant& object) {
        allOnMain = allOnMain && MainQueue::isMainThread();
        seen << object.toString();
    });
    center.postOnMainQueue("Ordered", QStringLiteral("1"));
    std::thread([&] { center.postOnMainQueue("Ordered", QStringLiteral("2")); }).join();
    EXPECT_TRUE(seen.isEmpty());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (QStringList { "1", "2" }));
    EXPECT_TRUE(allOnMain);
}

TEST(SerialQueueTest, JobsRunOneAtATimeInOrderOffTheMainThread)
{
    SerialQueue queue(QStringLiteral("app.olvenna.vantle.test"));
    std::vector<int> order;
    std::atomic<int> running { 0 };
    std::atomic<bool> overlapped { false };
    for (int i = 0; i < 100; ++i)
        queue.async([&, i] {
            if (running.fetch_add(1) != 0)
                overlapped = true;
            EXPECT_FALSE(MainQueue::isMainThread());
            EXPECT_TRUE(queue.isCurrent());
            order.push_back(i);
            running.fetch_sub(1);
        });
    queue.flush();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(queue.isCurrent());
    EXPECT_EQ(queue.label(), "app.olvenna.vantle.test");
}

TEST(SerialQueueTest, SyncFromTheQueueItselfDoesNotDeadlockAndAThrowingJobKeepsTheQueueAlive)
{
    SerialQueue queue(QStringLiteral("app.olvenna.vantle.test2"));
    int value = 0;
    queue.async([] { throw std::runtime_error("boom"); });
    queue.sync([&] { queue.sync([&] { value = 7; }); });
    EXPECT_EQ(value, 7);
}

TEST(SerialQueueTest, DestroyingRunsWhatWasQueued)
{
    std::atomic<int> count { 0 };
    {
        SerialQueue queue(QStringLiteral("app.olvenna.vantle.test3"));
        for (int i = 0; i < 10; ++i)
            queue.async([&] {
                QThread::usleep(200);
                ++count;
            });
    }
    EXPECT_EQ(count.load(), 10);
}

} // namespace
