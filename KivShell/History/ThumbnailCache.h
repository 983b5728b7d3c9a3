#pragma once

#include <QCache>
#include <QImage>
#include <QString>

// The process-wide cache of history thumbnails (at most 300), keyed by the thumbnail file's
// path, shared by the lists that show shots. Entries may go at any time; readers reload on a
// miss. Main thread only.
class ThumbnailCache {
public:
    static ThumbnailCache& shared();

    static constexpr int countLimit = 300;

    ThumbnailCache();

    // The cached image of the file, loading and caching it on a miss; a null image when the file
    // holds none.
    QImage image(const QString& path);
    bool contains(const QString& path) const;
    void insert(const QString& path, const QImage& image);
    void remove(const QString& path);
    void removeAll();

private:
    QCache<QString, QImage> cache;
};
