#include "KivKit/Runtime/ForegroundWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Background work waits exactly while something is marked: holds count until the last one is let
// go, a note runs out on its own, and a hold that is never let go stops a waiter only for its limit.
TEST(ForegroundWorkTest, BackgroundWaitsWhileWorkIsMarked)
{
    ASSERT_FALSE(ForegroundWork::busy());
    EXPECT_TRUE(ForegroundWork::waitUntilFree(0ms));

    ForegroundWork::Hold capture = ForegroundWork::hold();
    ForegroundWork::Hold grab = ForegroundWork::hold();
    capture.reset();
    EXPECT_TRUE(ForegroundWork::busy()) << "one hold is still there";
    EXPECT_FALSE(ForegroundWork::waitUntilFree(30ms)) << "a waiter gives up at its limit";

    std::atomic<bool> free { false };
    std::thread waiter([&] { free = ForegroundWork::waitUntilFree(10s); });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(free.load());
    grab.reset();
    waiter.join();
    EXPECT_TRUE(free.load()) << "letting go wakes the waiter";
    EXPECT_FALSE(ForegroundWork::busy());

    ForegroundWork::note(150ms);
    EXPECT_TRUE(ForegroundWork::busy());
    ForegroundWork::note(10ms);
    EXPECT_TRUE(ForegroundWork::busy()) << "a shorter note does not cut a longer one";
    EXPECT_TRUE(ForegroundWork::waitUntilFree(10s)) << "a note runs out without a signal";
    EXPECT_FALSE(ForegroundWork::busy());
}

} // namespace

// Quiet counts from the end of the last marked work, whether a hold or a note ended it, and never
// while work is marked.
TEST(ForegroundWorkTest, QuietCountsFromTheEndOfTheLastWork)
{
    struct Row {
        const char* name;
        std::function<void()> work;
    };
    const Row rows[] = {
        { "a hold let go", [] { ForegroundWork::hold().reset(); } },
        { "a note run out",
            [] {
                ForegroundWork::note(20ms);
                ASSERT_TRUE(ForegroundWork::waitUntilFree(10s));
            } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.work();
        EXPECT_TRUE(ForegroundWork::quietFor(0ms));
        EXPECT_FALSE(ForegroundWork::quietFor(1h)) << "the work has only just ended";
    }
    ForegroundWork::Hold capture = ForegroundWork::hold();
    EXPECT_FALSE(ForegroundWork::quietFor(0ms)) << "work is marked";
}

// A pause is the pause span with nothing marked, counted from the end of the last work: a waiter
// for it sleeps through work and the span after it, wakes once both are over, and gives up at its
// limit while work goes on.
TEST(ForegroundWorkTest, APauseIsTheSpanAfterTheLastWork)
{
    const std::chrono::milliseconds standard = ForegroundWork::pauseSpan();
    EXPECT_GE(standard, 5s) << "a burst's captures come a second or two apart";
    ForegroundWork::setPauseSpan(1h);
    ForegroundWork::Hold capture = ForegroundWork::hold();
    EXPECT_FALSE(ForegroundWork::paused()) << "work is marked";
    capture.reset();
    EXPECT_FALSE(ForegroundWork::paused()) << "the work has only just ended";
    EXPECT_FALSE(ForegroundWork::waitUntilPaused(30ms)) << "a waiter gives up at its limit";

    std::atomic<bool> paused { false };
    std::thread waiter([&] { paused = ForegroundWork::waitUntilPaused(1h); });
    ForegroundWork::note(40ms);
    // The span shrinks under the waiter, as when the user has been away long enough.
    ForegroundWork::setPauseSpan(80ms);
    waiter.join();
    EXPECT_TRUE(paused.load());
    EXPECT_TRUE(ForegroundWork::paused());
    EXPECT_FALSE(ForegroundWork::busy());
    EXPECT_TRUE(ForegroundWork::quietFor(80ms)) << "it woke no sooner than the span after the note";
    ForegroundWork::setPauseSpan(standard);
}
