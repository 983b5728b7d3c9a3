#include "Platform/ThreadPolicy.h"

#include <gtest/gtest.h>

#include <thread>

// The policy belongs to the thread that asks: a worker turned into batch work leaves the thread
// that started it (the GUI thread, in the app) as it was.
TEST(ThreadPolicyTest, BatchWorkIsTheCallingThreadsOnly)
{
    const bool startedAsBatch = ThreadPolicy::isBatch();
    bool took = false;
    bool workerIsBatch = false;
    std::thread worker([&] {
        took = ThreadPolicy::runAsBatch();
        workerIsBatch = ThreadPolicy::isBatch();
    });
    worker.join();
    ASSERT_TRUE(took);
    EXPECT_TRUE(workerIsBatch);
    EXPECT_EQ(ThreadPolicy::isBatch(), startedAsBatch);
}
