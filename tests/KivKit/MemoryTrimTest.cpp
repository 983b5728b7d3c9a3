/*
 * Puts a recorder in place of the real trim, asks for a trim three times 100 ms apart with a 300
 * ms delay, and expects a single run off the main thread, timed from the last request.
 */
#include "KivKit/MemoryTrim.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <gtest/gtest.h>

namespace {

struct Trims {
    QMutex mutex;
    QList<qint64> at; // milliseconds on the test's clock
    bool offMainThread = true;
};

TEST(MemoryTrimTest, CallsWithinTheDelayTrimOnceOneDelayAfterTheLast)
{
    auto trims = std::make_shared<Trims>();
    QElapsedTimer clock;
    clock.start();
    QThread* mainThread = QCoreApplication::instance()->thread();
    MemoryTrim::setTrimmer([trims, &clock, mainThread] {
        QMutexLocker lock(&trims->mutex);
        trims->at.append(clock.elapsed());
        // One run on the main thread turns this false for good, so the flag speaks for all
        // recorded runs.
        trims->offMainThread = trims->offMainThread && QThread::currentThread() != mainThread;
    });
    const auto count = [&] {
        QMutexLocker lock(&trims->mutex);
        return trims->at.size();
    };

    // Scaled down from "3 s delay, called three times 1 s apart".
    constexpr qint64 delay = 300;
    constexpr qint64 gap = 100;
    MemoryTrim::schedule(delay / 1000.0);
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(gap));
    MemoryTrim::schedule(delay / 1000.0);
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(gap));
    // Read before the request, so the trim cannot fall due earlier than lastCall plus the delay.
    const qint64 lastCall = clock.elapsed();
    MemoryTrim::schedule(delay / 1000.0);
    EXPECT_EQ(count(), 0) << "the earlier requests were replaced, not run";

    ASSERT_TRUE(TestSupport::waitUntil([&] { return count() == 1; }, std::chrono::milliseconds(3000)));
    // Long enough for any cancelled trim to have shown up.
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(2 * delay));
    QMutexLocker lock(&trims->mutex);
    ASSERT_EQ(trims->at.size(), 1);
    // With the last request at 200 ms the run must come at 495 ms or later; the first request
    // alone would have run near 300. The 5 ms allow for timer rounding.
    EXPECT_GE(trims->at[0], lastCall + delay - 5);
    EXPECT_TRUE(trims->offMainThread);
}

} // namespace
