#include "Platform/MainQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/SerialQueue.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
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

TEST(MainQueueTest, SyncFromAWorkerRunsOnTheMainThreadBeforeItReturns)
{
    std::atomic<bool> onMain { false };
    std::atomic<bool> ran { false };
    std::atomic<bool> returned { false };
    std::thread worker([&] {
        ran = MainQueue::sync([&] { onMain = MainQueue::isMainThread(); });
        returned = true;
    });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return returned.load(); }));
    worker.join();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(onMain);
}

// A pool thread waiting in `sync` while the main thread no longer serves queued calls: once the
// application closes down the worker is let go without its work, which never runs later either.
// Without that, the application's destructor waits for the pool for ever and the process never
// ends, whatever signal it gets. Each case runs in a process of its own: closing down is for good.
TEST(MainQueueTest, SyncLetsItsCallerGoWhenTheApplicationClosesDown)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Worker {
        std::atomic<bool> waiting { false };
        std::atomic<bool> returned { false };
        std::atomic<bool> result { true };
        std::atomic<int> ran { 0 };
        void start()
        {
            GlobalQueue::pool().start([this] {
                waiting = true;
                result = MainQueue::sync([this] { ++ran; });
                returned = true;
            });
            while (!waiting)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Long enough for the call to be queued and waited for.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // 0 when the worker came back without running its work, even after a late turn of events.
        int verdict()
        {
            const bool finished = GlobalQueue::pool().waitForDone(5000);
            QCoreApplication::processEvents();
            // A call made after closing down does not wait either (given two seconds to say so).
            auto late = std::make_shared<std::atomic<int>>(-1);
            std::thread([late, this] { *late = MainQueue::sync([this] { ++ran; }) ? 1 : 0; }).detach();
            for (int i = 0; i < 200 && *late < 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const bool refused = *late == 0;
            return finished && returned && !result && ran == 0 && refused ? 0 : 1;
        }
    };
    // The main thread is busy and then closes down.
    EXPECT_EXIT(
        {
            Worker worker;
            worker.start();
            MainQueue::closeDown();
            std::_Exit(worker.verdict());
        },
        ::testing::ExitedWithCode(0), "");
    // The event loop ends (a quit, a termination signal) while the worker waits.
    EXPECT_EXIT(
        {
            Worker worker;
            QTimer::singleShot(0, [&worker] {
                worker.start();
                QCoreApplication::quit();
            });
            QCoreApplication::exec();
            std::_Exit(worker.verdict());
        },
        ::testing::ExitedWithCode(0), "");
}

// Qt's raster engine cuts large fills and image draws into tasks on its global pool: our own long
// background work must not sit there in front of them. It keeps as many threads as that pool.
TEST(GlobalQueueTest, BackgroundWorkLeavesQtsGlobalPoolFree)
{
    EXPECT_EQ(GlobalQueue::pool().maxThreadCount(), QThreadPool::globalInstance()->maxThreadCount());
    std::atomic<bool> started { false };
    std::atomic<bool> release { false };
    GlobalQueue::async([&] {
        started = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return started.load(); }));
    EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
    EXPECT_EQ(GlobalQueue::pool().activeThreadCount(), 1);
    release = true;
    EXPECT_TRUE(GlobalQueue::pool().waitForDone(5000));
}

// Background work still running as the application goes (a file being written) is finished
// before the application is gone, as it was on Qt's global pool. Its own process: for good.
TEST(GlobalQueueTest, TheApplicationWaitsForBackgroundWorkAsItGoes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static std::atomic<bool> started { false };
            static std::atomic<bool> finished { false };
            GlobalQueue::async([] {
                started = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                finished = true;
            });
            while (!started)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            delete QCoreApplication::instance();
            std::_Exit(finished ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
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
