/*
 * Keeps decoded images in a QCache that drops older entries once its limit is passed. image() is
 * the one method that reads a file: on a miss it decodes and stores the result through insert().
 */
#include "ThumbnailCache.h"

#include "KivKit/Image/ImageCodec.h"

ThumbnailCache& ThumbnailCache::shared()
{
    static ThumbnailCache* instance = new ThumbnailCache();
    return *instance;
}

ThumbnailCache::ThumbnailCache()
    : cache(countLimit)
{ }

QImage ThumbnailCache::image(const QString& path)
{
    if (const QImage* cached = cache.object(path))
        return *cached;
    const std::optional<QImage> loaded = ImageCodec::decodeFile(path);
    if (!loaded)
        return {};
    insert(path, *loaded);
    return *loaded;
}

bool ThumbnailCache::contains(const QString& path) const
{
    return cache.contains(path);
}

void ThumbnailCache::insert(const QString& path, const QImage& image)
{
    // QCache takes ownership of the copy and counts it as cost 1, so countLimit is a number of
    // images.
    cache.insert(path, new QImage(image));
}

void ThumbnailCache::remove(const QString& path)
{
    cache.remove(path);
}

void ThumbnailCache::removeAll()
{
    cache.clear();
}
