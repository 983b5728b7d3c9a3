#include "KivKit/Runtime/MemoryTrim.h"

#include "Platform/ImageMemory.h"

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

// Records when each trim runs, on the test's clock, and whether it ran off the main thread.
class MemoryTrimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.start();
        QThread* mainThread = QCoreApplication::instance()->thread();
        MemoryTrim::setTrimmer([trims = trims, clock = &clock, mainThread] {
            QMutexLocker lock(&trims->mutex);
            trims->at.append(clock->elapsed());
            trims->offMainThread = trims->offMainThread && QThread::currentThread() != mainThread;
        });
    }

    qsizetype count() const
    {
        QMutexLocker lock(&trims->mutex);
        return trims->at.size();
    }

    std::shared_ptr<Trims> trims = std::make_shared<Trims>();
    QElapsedTimer clock;
};

TEST_F(MemoryTrimTest, CallsWithinTheDelayTrimOnceOneDelayAfterTheLast)
{
    // Scaled down from "3 s delay, called three times 1 s apart".
    constexpr qint64 delay = 300;
    constexpr qint64 gap = 100;
    MemoryTrim::schedule(delay / 1000.0);
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(gap));
    MemoryTrim::schedule(delay / 1000.0);
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(gap));
    const qint64 lastCall = clock.elapsed();
    MemoryTrim::schedule(delay / 1000.0);
    EXPECT_EQ(count(), 0) << "the earlier requests were replaced, not run";

    ASSERT_TRUE(TestSupport::waitUntil([&] { return count() == 1; }, std::chrono::milliseconds(3000)));
    // Long enough for any cancelled trim to have shown up.
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(2 * delay));
    QMutexLocker lock(&trims->mutex);
    ASSERT_EQ(trims->at.size(), 1);
    EXPECT_GE(trims->at[0], lastCall + delay - 5);
    EXPECT_TRUE(trims->offMainThread);
}

// After the trim, a second one gives back what was kept warm for the next capture; a new request
// in between puts both off, so a run of captures never loses its warm memory halfway.
TEST_F(MemoryTrimTest, ALateTrimFollowsOnceTheWarmMemoryHasCooled)
{
    // Scaled down from "a few seconds after the capture, then once the warm time is over".
    constexpr qint64 delay = 100;
    constexpr qint64 late = 500;
    MemoryTrim::setLateTrimDelay(late / 1000.0);
    MemoryTrim::schedule(delay / 1000.0);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return count() == 1; }, std::chrono::milliseconds(3000)));
    // Another capture before the late trim: it starts over from this one.
    const qint64 again = clock.elapsed();
    MemoryTrim::schedule(delay / 1000.0);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return count() == 3; }, std::chrono::milliseconds(5000)));
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(2 * late));
    QMutexLocker lock(&trims->mutex);
    ASSERT_EQ(trims->at.size(), 3) << "the first late trim was put off, not run as well";
    EXPECT_GE(trims->at[1], again + delay - 5);
    EXPECT_GE(trims->at[2], again + delay + late - 5);
}

// The index's trims after a burst give back its own scraps but neither cancel nor put off the
// late trim that gives back the capture memory kept warm.
TEST_F(MemoryTrimTest, BackgroundTrimsLeaveTheLateTrimWhereItIs)
{
    constexpr qint64 delay = 100;
    constexpr qint64 late = 1500;
    MemoryTrim::setLateTrimDelay(late / 1000.0);
    const qint64 capture = clock.elapsed();
    MemoryTrim::schedule(delay / 1000.0);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return count() == 1; }, std::chrono::milliseconds(3000)));
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(1000));
    const qint64 background = clock.elapsed();
    MemoryTrim::scheduleQuiet(delay / 1000.0);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return count() == 3; }, std::chrono::milliseconds(5000)))
        << "the late trim was cancelled";
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(late + 2 * delay));
    QMutexLocker lock(&trims->mutex);
    ASSERT_EQ(trims->at.size(), 3);
    EXPECT_GE(trims->at[1], background + delay - 5);
    EXPECT_GE(trims->at[2], capture + delay + late - 5);
    EXPECT_LT(trims->at[2], background + delay + late - 500) << "the late trim was put off";
}

// With the real trims: the late trim gives back the screen's worth kept warm however recent the
// capture, so that the quiet after a run of captures holds none of it (a 4K screen's 33 MB stayed
// half a minute).
TEST(MemoryTrimRelease, TheLateTrimGivesBackTheWarmScreen)
{
    MemoryTrim::setTrimmer({});
    MemoryTrim::setLateTrimDelay(0.3);
    ImageMemory::releaseAll();
    {
        QImage screen = ImageMemory::image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(screen.isNull());
        screen.fill(Qt::white);
    }
    ASSERT_GE(ImageMemory::keptBytes(), std::size_t(1920 * 1080 * 4));
    MemoryTrim::schedule(0.05);
    EXPECT_TRUE(
        TestSupport::waitUntil([] { return ImageMemory::keptBytes() == 0; }, std::chrono::seconds(10)))
        << ImageMemory::keptBytes() / (1024 * 1024) << " MB still kept";
}

} // namespace
