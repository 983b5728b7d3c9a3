/*
 * Looks up or computes effect tiles for one image, which is converted once up front so that the
 * tile functions need not convert it on each call. The hash holds the tiles and the order list
 * holds the same keys, oldest use first; both and the byte total must change together.
 */
#include "EffectCache.h"

#include "KivEditor/EffectTiles.h"
#include "KivKit/Formats/RawEnum.h"
#include "Platform/Numbers.h"

#include <cmath>

EffectCache::EffectCache(const QImage& source)
    : m_source(source.format() == QImage::Format_ARGB32_Premultiplied
            ? source
            : source.convertToFormat(QImage::Format_ARGB32_Premultiplied))
{ }

QString EffectCache::tileKey(const Annotation& annotation, int divisor)
{
    // Rectangles that round to the same pixels share a tile: 10.2 to 19.5 and 10.7 to 19.9 both
    // become 10 to 20.
    const QRect r = integralRect(annotation.rect);
    return QStringLiteral("%1|%2,%3,%4,%5|%6|%7")
        .arg(rawValue(annotation.kind))
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .arg(Numbers::formatShortest(annotation.param))
        .arg(divisor);
}

QImage EffectCache::tile(const Annotation& annotation, bool live)
{
    if (annotation.kind != AnnotationKind::pixelate && annotation.kind != AnnotationKind::erase)
        return {};
    const QRect r = integralRect(annotation.rect);
    // A live 300 × 200 erase box has 60000 pixels and gets a 75 × 50 preview; 200 × 200 is exactly
    // the limit and stays full size.
    const int divisor
        = annotation.kind == AnnotationKind::erase && live && qint64(r.width()) * r.height() > previewArea
        ? 4
        : 1;
    const QString key = tileKey(annotation, divisor);
    const auto found = m_tiles.constFind(key);
    if (found != m_tiles.constEnd()) {
        // A hit moves the key to the newest end, which is what makes eviction go by last use.
        m_order.removeOne(key);
        m_order.append(key);
        return found->image;
    }

    const QImage image = annotation.kind == AnnotationKind::erase
        ? eraseFillTile(m_source, divisor, annotation.rect)
        : pixelateTile(m_source, annotation.rect, annotation.param);
    if (image.isNull() || divisor != 1)
        return image;
    const qint64 bytes = qint64(image.width()) * image.height() * 4;
    m_tiles.insert(key, Entry { image, bytes });
    m_order.append(key);
    m_totalBytes += bytes;
    // A tile over the byte limit by itself, such as 4000 × 4000 at 64000000 bytes, pushes out all
    // others and then itself; the caller still gets the image.
    while ((m_totalBytes > maxBytes && !m_order.isEmpty()) || m_order.size() > maxCount) {
        const QString oldest = m_order.takeFirst();
        m_totalBytes -= m_tiles.value(oldest).bytes;
        m_tiles.remove(oldest);
    }
    return image;
}
