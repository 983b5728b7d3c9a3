// Splitting work over a thread pool: every piece runs once, whoever runs it, and a caller that
// is itself the pool's only thread still gets its work done.
#include "Platform/ParallelFor.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

TEST(ParallelFor, EveryPieceRunsExactlyOnce)
{
    struct Row {
        const char* name;
        int count;
        bool callerHelps;
        int maxThreads;
    };
    const Row rows[] = {
        { "caller helps", 100, true, 0 },
        { "pool alone", 100, false, 0 },
        { "one pool thread, caller waits", 37, false, 1 },
        { "a single piece on the pool", 1, false, 0 },
        { "nothing to do", 0, true, 0 },
    };
    QThreadPool pool;
    pool.setMaxThreadCount(3);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::atomic<int>> runs(static_cast<size_t>(row.count));
        ParallelFor::run(
            pool, row.count, [&](int i) { runs[static_cast<size_t>(i)].fetch_add(1); }, row.callerHelps,
            row.maxThreads);
        for (int i = 0; i < row.count; ++i)
            EXPECT_EQ(runs[static_cast<size_t>(i)].load(), 1) << "piece " << i;
    }
}

TEST(ParallelFor, APoolThreadThatHelpsNeverWaitsForItself)
{
    // The pool's one thread splits work over that same pool: it must do the pieces itself rather
    // than wait for a thread that can never start.
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    std::atomic<int> done { 0 };
    pool.start([&] {
        ParallelFor::run(
            pool, 8, [&](int) { done.fetch_add(1); }, true);
    });
    ASSERT_TRUE(pool.waitForDone(10000));
    EXPECT_EQ(done.load(), 8);
}

} // namespace
