#include "KivEditor/CanvasView/CanvasRenderCaches.h"

#include "KivEditor/AnnotationRenderer.h"
#include "KivEditor/SRGBColorSpace.h"

#include <QPainter>

#include <algorithm>

namespace CanvasRenderCachesLocal {

bool isDrawable(AnnotationKind kind)
{
    return !isEffect(kind) && kind != AnnotationKind::spotlight && kind != AnnotationKind::image;
}

QString compositeKey(int baseVersion, const QList<Annotation>& layers)
{
    QString key = QString::number(baseVersion) + QLatin1Char('|');
    for (const Annotation& a : layers) {
        const QRectF r = a.rect;
        key += a.id.toString(QUuid::WithoutBraces)
            + QStringLiteral("{%1,%2,%3,%4}%5")
                  .arg(r.x(), 0, 'g', 17)
                  .arg(r.y(), 0, 'g', 17)
                  .arg(r.width(), 0, 'g', 17)
                  .arg(r.height(), 0, 'g', 17)
                  .arg(a.opacity, 0, 'g', 17);
    }
    return key;
}

} // namespace CanvasRenderCachesLocal

QImage CanvasRenderCaches::cacheBitmap(const QImage& start)
{
    if (start.width() <= 0 || start.height() <= 0)
        return {};
    QImage bitmap(start.size(), QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return {};
    bitmap.setColorSpace(bitmapColorSpace(start));
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, start);
    return bitmap;
}

EffectCache& CanvasRenderCaches::effectCacheFor(const QImage& source)
{
    if (!effectCache || effectCache->source().cacheKey() != source.cacheKey())
        effectCache = std::make_unique<EffectCache>(source);
    return *effectCache;
}

QImage CanvasRenderCaches::compositeImage(const Frame& frame, const QList<Annotation>& annotations)
{
    QList<Annotation> layers;
    for (const Annotation& a : annotations) {
        if (a.kind == AnnotationKind::image)
            layers.append(a);
    }
    if (layers.isEmpty() || !frame.showOverlays)
        return frame.base;
    const QString key = CanvasRenderCachesLocal::compositeKey(frame.baseVersion, layers);
    if (composite && composite->first == key)
        return composite->second;
    QImage bitmap = cacheBitmap(frame.base);
    if (bitmap.isNull())
        return frame.base;
    {
        QPainter painter(&bitmap);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        AnnotationRenderer::drawLayers(layers, painter, frame.options);
    }
    composite = std::pair { key, bitmap };
    return bitmap;
}

QImage CanvasRenderCaches::postEffectsImage(
    const Frame& frame, const QList<Annotation>& all, const QImage& source, const QSet<QUuid>& liveEffectIDs)
{
    PostEffectsKey key { frame.baseVersion, frame.showOverlays, {} };
    for (const Annotation& a : all) {
        if (isEffect(a.kind))
            key.effects.append(a);
    }
    if (key.effects.isEmpty())
        return source;
    const bool live = !liveEffectIDs.isEmpty();
    if (!live && postEffectsCache && postEffectsCache->first == key)
        return postEffectsCache->second;
    QImage bitmap = cacheBitmap(source);
    if (bitmap.isNull())
        return source;
    {
        QPainter painter(&bitmap);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        AnnotationRenderer::drawEffects(key.effects, painter, effectCacheFor(source), liveEffectIDs);
    }
    if (!live)
        postEffectsCache = std::pair { key, bitmap };
    return bitmap;
}

std::optional<QImage> CanvasRenderCaches::sceneImage(const Frame& frame, const QList<Annotation>& all,
    int prefixCount, bool bakedSpotlights, const QImage& magnifierSource, const QImage& source,
    const QSet<QUuid>& liveEffectIDs)
{
    const QImage& base = frame.base;
    if (qint64(base.width()) * base.height() > maxScenePixels)
        return std::nullopt;
    const QList<Annotation> prefix = all.mid(0, prefixCount);
    SceneKey key { frame.baseVersion, frame.unitPx, frame.showOverlays, frame.editingID, bakedSpotlights,
        prefix };
    if (sceneCache && sceneCache->first == key)
        return sceneCache->second;
    QImage bitmap = cacheBitmap(base);
    if (bitmap.isNull())
        return std::nullopt;
    {
        QPainter painter(&bitmap);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        AnnotationRenderer::drawLayers(prefix, painter, frame.options);
        if (std::any_of(prefix.begin(), prefix.end(), [](const Annotation& a) { return isEffect(a.kind); }))
            AnnotationRenderer::drawEffects(prefix, painter, effectCacheFor(source), liveEffectIDs);
        if (bakedSpotlights) {
            painter.save();
            painter.setClipRect(QRect(0, 0, base.width(), base.height()));
            AnnotationRenderer::drawSpotlight(all, painter, base.width(), base.height());
            painter.restore();
        }
        RenderOptions options = frame.options;
        options.deviceScale = 1;
        for (const Annotation& a : prefix) {
            if (!CanvasRenderCachesLocal::isDrawable(a.kind))
                continue;
            AnnotationRenderer::draw(
                a, painter, options, a.kind == AnnotationKind::magnifier ? &magnifierSource : &source);
        }
    }
    sceneCache = std::pair { key, bitmap };
    return bitmap;
}

CanvasRenderCaches::ScenePlan CanvasRenderCaches::plan(
    const QList<Annotation>& annotations, const std::optional<Annotation>& draft, const QSet<QUuid>& liveIDs)
{
    ScenePlan result;
    int firstLive = int(annotations.size());
    for (int i = 0; i < annotations.size(); ++i) {
        if (liveIDs.contains(annotations[i].id)) {
            firstLive = i;
            break;
        }
    }
    result.prefixCount = firstLive;
    const auto plain = [](const Annotation& a) {
        return !isEffect(a.kind) && a.kind != AnnotationKind::spotlight && a.kind != AnnotationKind::image;
    };
    result.plainTail
        = std::all_of(annotations.begin() + firstLive, annotations.end(), plain) && (!draft || plain(*draft));
    const bool anySpotlight = std::any_of(annotations.begin(), annotations.end(), [](const Annotation& a) {
        return a.kind == AnnotationKind::spotlight;
    }) || (draft && draft->kind == AnnotationKind::spotlight);
    result.bakedSpotlights = result.plainTail && anySpotlight;
    return result;
}
