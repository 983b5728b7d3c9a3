#include "KivEditor/EffectCache.h"

#include "tests/KivEditor/support/RenderFixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace RenderFixtures;

Annotation pixelate(QRectF rect, double block = 8)
{
    Annotation a = annotation(AnnotationKind::pixelate, rect);
    a.param = block;
    return a;
}

TEST(EffectCache, TilesAreSharedByKeyAndRecomputedAfterEviction)
{
    EffectCache cache(fineCheckerboard(400, 300));
    const QImage first = cache.tile(pixelate(QRectF(10, 20, 100, 50)), false);
    ASSERT_FALSE(first.isNull());
    // Another annotation of the same kind, place and block shares the tile: the key holds no id.
    EXPECT_EQ(cache.tile(pixelate(QRectF(10, 20, 100, 50)), false).cacheKey(), first.cacheKey());
    EXPECT_EQ(cache.tile(pixelate(QRectF(10.2, 20.4, 99.5, 49.3)), false).cacheKey(), first.cacheKey())
        << "the same integral rectangle";
    EXPECT_EQ(cache.count(), 1);
    // Moved by a pixel, or another block size: a new tile.
    const QImage second = cache.tile(pixelate(QRectF(11, 20, 100, 50)), false);
    cache.tile(pixelate(QRectF(10, 20, 100, 50), 9), false);
    EXPECT_EQ(cache.count(), 3);
    EXPECT_EQ(cache.totalBytes(), qint64(13 * 7 + 13 * 7 + 12 * 6) * 4);

    // 64 tiles at most, least recently used out first.
    for (int i = 0; i < 61; ++i)
        cache.tile(pixelate(QRectF(i, 100, 30, 30)), false);
    EXPECT_EQ(cache.count(), 64);
    cache.tile(pixelate(QRectF(10, 20, 100, 50)), false); // used again: now the most recent
    cache.tile(pixelate(QRectF(200, 200, 30, 30)), false);
    EXPECT_EQ(cache.count(), 64);
    EXPECT_EQ(cache.tile(pixelate(QRectF(10, 20, 100, 50)), false).cacheKey(), first.cacheKey());
    // The second tile was the least recently used: it is computed anew.
    EXPECT_NE(cache.tile(pixelate(QRectF(11, 20, 100, 50)), false).cacheKey(), second.cacheKey());
}

TEST(EffectCache, LargeEraseBoxesPreviewAtQuarterScaleWhileLive)
{
    EffectCache cache(fineCheckerboard(400, 400));
    const Annotation erase = annotation(AnnotationKind::erase, QRectF(50, 50, 300, 300));
    const QImage live = cache.tile(erase, true);
    EXPECT_EQ(live.size(), QSize(75, 75));
    EXPECT_EQ(cache.count(), 0) << "previews are never kept";
    EXPECT_NE(cache.tile(erase, true).cacheKey(), live.cacheKey());
    const QImage settled = cache.tile(erase, false);
    EXPECT_EQ(settled.size(), QSize(300, 300));
    EXPECT_EQ(cache.count(), 1);
    // Small boxes (up to 40,000 pixels) are computed at full size even while live.
    EXPECT_EQ(
        cache.tile(annotation(AnnotationKind::erase, QRectF(0, 0, 200, 200)), true).size(), QSize(200, 200));
    EXPECT_EQ(
        cache.tile(annotation(AnnotationKind::erase, QRectF(0, 0, 201, 200)), true).size(), QSize(51, 50));
}

TEST(EffectCache, OnlyPixelateAndEraseHaveTiles)
{
    EffectCache cache(fineCheckerboard(100, 100));
    for (AnnotationKind kind : { AnnotationKind::solid, AnnotationKind::textMask, AnnotationKind::spotlight,
             AnnotationKind::rect }) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        EXPECT_TRUE(cache.tile(annotation(kind, QRectF(10, 10, 20, 20)), false).isNull());
    }
    EXPECT_TRUE(cache.tile(pixelate(QRectF(200, 10, 20, 20)), false).isNull()) << "outside the image";
    EXPECT_EQ(cache.count(), 0);
}

} // namespace
