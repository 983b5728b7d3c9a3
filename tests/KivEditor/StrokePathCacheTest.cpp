#include "KivEditor/StrokePathCache.h"

#include "tests/KivEditor/support/RenderFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace RenderFixtures;

QPainterPath pathTo(double x)
{
    QPainterPath path;
    path.lineTo(x, 0);
    return path;
}

StrokePathCache::Key keyOf(const Annotation& a)
{
    return StrokePathCache::keyFor(a, a.effectiveWidth(), 1);
}

TEST(StrokePathCache, KeysCoverEveryPointAndStyle)
{
    // Three points, so that index 1 is an interior point and index 2 an end: a key made from the
    // ends alone would miss the moved middle.
    const Annotation pen = annotation(AnnotationKind::pen, {}, { { 0, 0 }, { 50, 40 }, { 0, 80 } });
    const auto base = keyOf(pen);
    struct Row {
        const char* name;
        std::function<void(Annotation&)> change;
        bool same;
    };
    const Row rows[] = {
        { "a copy", [](Annotation&) {}, true },
        { "negative zero is zero", [](Annotation& a) { a.points[0] = QPointF(-0.0, -0.0); }, true },
        { "an interior point moved", [](Annotation& a) { a.points[1] = QPointF(100, 40); }, false },
        { "an end moved", [](Annotation& a) { a.points[2] = QPointF(0, 81); }, false },
        { "another width", [](Annotation& a) { a.width = 9; }, false },
        { "another stroke", [](Annotation& a) { a.stroke = StrokeKind::scribble; }, false },
        { "another seed", [](Annotation& a) { a.seed = 7; }, false },
        { "another smoothing", [](Annotation& a) { a.param = 0.5; }, false },
        { "another annotation", [](Annotation& a) { a.id = QUuid::createUuid(); }, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Annotation changed = pen;
        row.change(changed);
        const auto key = keyOf(changed);
        EXPECT_EQ(key == base, row.same);
        // Equal keys must also hash equally, or a hash lookup would miss them. The negative zero
        // row needs this check: -0.0 == 0.0, yet their bits differ.
        if (row.same) {
            EXPECT_EQ(qHash(key), qHash(base));
        }
    }
    EXPECT_FALSE(StrokePathCache::keyFor(pen, 8, 2) == base) << "another point scale";
}

TEST(StrokePathCache, BuildsOnceAndKeepsTheNewestByInsertion)
{
    int builds = 0;
    const auto build = [&](double x) {
        return [&builds, x] {
            ++builds;
            return pathTo(x);
        };
    };
    // The loop runs to maxCount inclusive, which makes one key more than the cache holds. The last
    // one is kept back to force an eviction.
    std::vector<StrokePathCache::Key> keys;
    for (int i = 0; i <= StrokePathCache::maxCount; ++i)
        keys.push_back(keyOf(annotation(AnnotationKind::pen, {}, { { 0, 0 }, { double(i), 1 } })));

    EXPECT_EQ(StrokePathCache::path(keys[0], build(1)), pathTo(1));
    EXPECT_EQ(StrokePathCache::path(keys[0], build(2)), pathTo(1)) << "the cached path, not a new one";
    EXPECT_EQ(builds, 1);
    for (int i = 1; i < StrokePathCache::maxCount; ++i)
        StrokePathCache::path(keys[size_t(i)], build(i));
    EXPECT_EQ(StrokePathCache::count(), StrokePathCache::maxCount);
    // A hit does not refresh: the oldest insertion leaves first.
    builds = 0;
    // The first call is a hit and leaves builds at 0; the second inserts the spare key, which
    // makes it 1 and pushes out keys[0]. Had the hit refreshed keys[0], keys[1] would have left
    // instead and the last call below would not build.
    StrokePathCache::path(keys[0], build(1));
    StrokePathCache::path(keys.back(), build(3));
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(StrokePathCache::count(), StrokePathCache::maxCount);
    StrokePathCache::path(keys[0], build(1));
    EXPECT_EQ(builds, 2) << "the oldest key was evicted";
}

TEST(StrokePathCache, SharedBetweenThreads)
{
    std::vector<StrokePathCache::Key> keys;
    for (int i = 0; i < 40; ++i)
        keys.push_back(keyOf(annotation(AnnotationKind::highlighter, {}, { { 0, 0 }, { double(i), 2 } })));
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                // 7 and 40 share no factor, so each thread visits all 40 keys in every 40 rounds,
                // starting at its own t. Thread 0 goes 0, 7, 14, 21, 28, 35, 2.
                const int i = (round * 7 + t) % 40;
                if (StrokePathCache::path(keys[size_t(i)], [i] { return pathTo(i); }) != pathTo(i))
                    ++wrong;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_LE(StrokePathCache::count(), StrokePathCache::maxCount);
}

} // namespace
