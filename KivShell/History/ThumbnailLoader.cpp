/*
 * Decodes thumbnails on a pool of two threads and hands each result to the main thread through a
 * queued call. In image() a path enters `pending`; the queued call then moves it to the cache,
 * with a `loaded` signal, or to `failed`. Both sets are used on the main thread alone and need no
 * lock, since a worker only decodes and posts.
 */
#include "ThumbnailLoader.h"

#include "KivKit/Notifications.h"
#include "KivShell/History/ThumbnailCache.h"
#include "Platform/NotificationCenter.h"
#include "Platform/OutsideFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QMetaObject>
#include <QPointer>

ThumbnailLoader& ThumbnailLoader::shared()
{
    static ThumbnailLoader* const loader = new ThumbnailLoader;
    return *loader;
}

ThumbnailLoader::ThumbnailLoader(QObject* parent)
    : QObject(parent)
{
    pool.setMaxThreadCount(2);
    NotificationCenter::defaultCenter().observe(
        KivShellHistoryDidChange, this, [this](const QVariant&) { retryFailed(); });
}

ThumbnailLoader::~ThumbnailLoader()
{
    pool.waitForDone();
}

QImage ThumbnailLoader::decode(const QString& path)
{
    // A history file may have been replaced by anything since (a FIFO would hold the worker for
    // good): only a regular file of a thumbnail's size is read.
    auto opened = OutsideFile::open(path, 64LL * 1024 * 1024);
    if (!std::holds_alternative<std::unique_ptr<QFile>>(opened))
        return {};
    QImageReader reader(std::get<std::unique_ptr<QFile>>(opened).get());
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // Thumbnails are small; anything large under that name is not read on this road.
    const QSize size = reader.size();
    // The product is taken in 64 bits so that large sides cannot overflow. 4096 x 4096 still
    // passes, 4097 x 4096 does not.
    if (size.isValid() && static_cast<qint64>(size.width()) * size.height() > 4096LL * 4096LL)
        return {};
    QImage image = reader.read();
    if (!image.isNull() && image.format() != QImage::Format_ARGB32_Premultiplied
        && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(
            image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return image;
}

QImage ThumbnailLoader::image(const QString& path)
{
    ThumbnailCache& cache = ThumbnailCache::shared();
    if (path.isEmpty())
        return {};
    // Without this check the cache's own image() would decode a missing file here, on the main
    // thread.
    if (cache.contains(path))
        return cache.image(path);
    // A list may ask again at each repaint; this keeps one path from being queued twice and a
    // failed one from being retried.
    if (pending.contains(path) || failed.contains(path))
        return {};
    pending.insert(path);
    QPointer<ThumbnailLoader> self(this);
    pool.start([self, path] {
        const QImage image = decode(path);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, path, image] {
                // The loader may have been destroyed while the call was queued.
                if (!self)
                    return;
                self->pending.remove(path);
                if (image.isNull()) {
                    self->failed.insert(path);
                    return;
                }
                // The cache is filled before the signal, so a list that repaints on `loaded` finds
                // the image.
                ThumbnailCache::shared().insert(path, image);
                emit self->loaded(path);
            },
            Qt::QueuedConnection);
    });
    return {};
}

void ThumbnailLoader::retryFailed()
{
    failed.clear();
}

void ThumbnailLoader::waitForDone()
{
    pool.waitForDone();
}
