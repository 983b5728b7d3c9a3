#pragma once

#include "KivEditor/Annotation.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

// The computed pixelate and erase tiles of one source image, least recently used out first (at
// most 64 tiles and 48 MiB). Tiles depend only on the source and on what the key holds, so nothing
// else invalidates them. One instance is used by one thread.
class EffectCache {
public:
    explicit EffectCache(const QImage& source);

    const QImage& source() const { return m_source; }

    // The tile of a pixelate or erase annotation (null for other kinds or an empty area). While
    // `live` (being dragged), a large erase box is computed at a quarter of the resolution each way
    // and not kept.
    QImage tile(const Annotation& annotation, bool live);

    int count() const { return int(m_tiles.size()); }
    qint64 totalBytes() const { return m_totalBytes; }

    static constexpr qint64 maxBytes = 50331648;
    static constexpr int maxCount = 64;
    // Erase boxes above this many pixels get the quarter-scale preview while live.
    static constexpr qint64 previewArea = 40000;

    // The key of a tile: kind, integral rectangle, parameter and divisor.
    static QString tileKey(const Annotation& annotation, int divisor);

private:
    struct Entry {
        QImage image;
        qint64 bytes = 0;
    };
    QImage m_source;
    QHash<QString, Entry> m_tiles;
    QStringList m_order;
    qint64 m_totalBytes = 0;
};
