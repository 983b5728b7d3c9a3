#include "Platform/ThreadPolicy.h"

#include <gtest/gtest.h>

#include <thread>

// The policy belongs to the thread that asks: a worker turned into batch or background work leaves
// the thread that started it (the GUI thread, in the app) as it was; plain batch work is not
// background work (its priority stays).
TEST(ThreadPolicyTest, BatchWorkIsTheCallingThreadsOnly)
{
    struct Row {
        const char* name;
        bool (*run)();
        bool (*is)();
        bool (*isOther)();
    };
    const Row rows[] = {
        { "batch", &ThreadPolicy::runAsBatch, &ThreadPolicy::isBatch, &ThreadPolicy::isBackground },
        { "background", &ThreadPolicy::runAsBackground, &ThreadPolicy::isBackground, nullptr },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const bool startedAs = row.is();
        bool took = false;
        bool workerIs = false;
        bool workerIsOther = true;
        std::thread worker([&] {
            took = row.run();
            workerIs = row.is();
            workerIsOther = row.isOther && row.isOther();
        });
        worker.join();
        ASSERT_TRUE(took);
        EXPECT_TRUE(workerIs);
        EXPECT_FALSE(workerIsOther);
        EXPECT_EQ(row.is(), startedAs);
    }
}
