/*
 * Keeps bitmaps of the drawn canvas so that a repaint only redraws what changed. Each bitmap is
 * stored with a key of its inputs and reused while the key is equal. plan() splits the annotations
 * at the first one being changed live; its results fit sceneImage, which reuses the cached scene,
 * patches an area of it, draws it anew or hands the drawing to a worker. The worker uses only its
 * own copy of the inputs, and the result is stored back on the main queue, where the members
 * belong.
 */
#include "KivEditor/CanvasView/CanvasRenderCaches.h"

#include "KivEditor/AnnotationRenderer.h"
#include "KivEditor/SRGBColorSpace.h"
#include "Platform/LargeImage.h"
#include "Platform/MainQueue.h"

#include <QPainter>

#include <algorithm>

namespace CanvasRenderCachesLocal {

// Effects, spotlights and pasted images have their own passes in drawScene, so the loop over
// single shapes must skip them.
bool isDrawable(AnnotationKind kind)
{
    return !isEffect(kind) && kind != AnnotationKind::spotlight && kind != AnnotationKind::image;
}

// Seventeen significant digits tell any two doubles apart, so even a tiny move gives a new key. A
// further field that changes how a pasted image looks must be added here, or the old composite
// stays.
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

// Puts the base's pixels back into `area` of a bitmap made by cacheBitmap from it.
void restoreBase(QImage& bitmap, const QImage& base, const QRect& area)
{
    // RGB32 leaves the top byte undefined, while the premultiplied bitmap reads it as alpha, so it
    // is set to 255. Both images must have the same size and 32-bit pixels, and the area must lie
    // inside them.
    const bool opaque = base.format() == QImage::Format_RGB32;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(base.constScanLine(y)) + area.left();
        auto* out = reinterpret_cast<QRgb*>(bitmap.scanLine(y)) + area.left();
        for (int x = 0; x < area.width(); ++x)
            out[x] = opaque ? (in[x] | 0xff000000u) : in[x];
    }
}

} // namespace CanvasRenderCachesLocal

// Gives a null image for an empty start or a failed copy, and each caller has to handle that.
QImage CanvasRenderCaches::cacheBitmap(const QImage& start)
{
    if (start.width() <= 0 || start.height() <= 0)
        return {};
    QImage bitmap = LargeImage::premultipliedCopy(start);
    if (bitmap.isNull())
        return {};
    bitmap.setColorSpace(bitmapColorSpace(start));
    // Offset and pixel ratio are reset so that painter coordinates equal image pixels; a ratio of
    // 2 would draw everything at double size.
    bitmap.setOffset({});
    bitmap.setDevicePixelRatio(1);
    return bitmap;
}

// Holds effects for one source at a time. The returned reference is valid until a call with
// another source replaces the cache.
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
    // On failure the base is shown without the pasted images, and nothing is cached, so the next
    // call tries again.
    if (bitmap.isNull())
        return frame.base;
    {
        // The inner scope ends the painter before the bitmap is copied into the cache, because
        // copying a QImage that is being painted on makes a deep copy.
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
    // While effects change live, the cache is neither read nor written, so the frames of a drag
    // don't replace the settled bitmap.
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

// Returns nothing when the image is too large, when memory runs out, or while a worker draws and
// no earlier scene of this image exists, so the caller needs another way to draw.
std::optional<QImage> CanvasRenderCaches::sceneImage(const Frame& frame, const QList<Annotation>& all,
    int prefixCount, bool bakedSpotlights, const QImage& magnifierSource, const QImage& source,
    const QSet<QUuid>& liveEffectIDs)
{
    const QImage& base = frame.base;
    // Widened before multiplying: 50000 by 50000 would overflow an int.
    if (qint64(base.width()) * base.height() > maxScenePixels)
        return std::nullopt;
    const QList<Annotation> prefix = all.mid(0, prefixCount);
    SceneKey key { frame.baseVersion, frame.unitPx, frame.showOverlays, frame.editingID, bakedSpotlights,
        prefix };
    if (sceneCache && sceneCache->first == key)
        return sceneCache->second;
    RenderOptions options = frame.options;
    // The scene has one bitmap pixel per image pixel, whatever the screen's scale.
    options.deviceScale = 1;
    // After an edit of a few annotations only the pixels they covered and now cover are drawn
    // again, from the base up, with everything else that reaches them.
    std::optional<QRect> area;
    QImage bitmap;
    // Patching needs an old scene with equal settings, no live effects, and a base whose pixels
    // restoreBase can copy directly.
    if (sceneCache && sceneCache->first.sameSettings(key) && liveEffectIDs.isEmpty()
        && (base.format() == QImage::Format_ARGB32_Premultiplied || base.format() == QImage::Format_RGB32)) {
        area = changedArea(sceneCache->first.annotations, prefix, options, base.rect());
        if (area) {
            // Moved out and dropped from the cache, so the bitmap has no second owner and writing
            // to it doesn't copy the whole image.
            bitmap = std::move(sceneCache->second);
            sceneCache.reset();
            CanvasRenderCachesLocal::restoreBase(bitmap, base, *area);
        }
    }
    SceneJob job { base, prefix, all, bakedSpotlights, frame.options, options, magnifierSource, source };
    if (!area) {
        // Only a full drawing goes to the worker. Patches and frames with live effects are drawn
        // right here.
        if (liveEffectIDs.isEmpty() && drawsLong(prefix)) {
            // Meanwhile the last scene of the same image stands in: better a moment of the old
            // drawing than none.
            std::optional<QImage> meanwhile;
            if (sceneCache && sceneCache->first.baseVersion == key.baseVersion)
                meanwhile = sceneCache->second;
            // One worker runs at a time, and requests made meanwhile are not queued.
            if (!pendingScene)
                drawSceneOnWorker(std::move(key), std::move(job));
            return meanwhile;
        }
        bitmap = cacheBitmap(base);
        if (bitmap.isNull())
            return std::nullopt;
    }
    // An empty area means that the lists differ but nothing visible did; the bitmap is then just
    // stored under the new key.
    if (!area || !area->isEmpty())
        drawScene(bitmap, job, effectCacheFor(source), liveEffectIDs, area);
    sceneCache = std::pair { key, bitmap };
    return bitmap;
}

// The worker's callback holds this shared cell instead of the object, and the destructor clears
// it, so a late result finds null and not a dangling pointer.
CanvasRenderCaches::CanvasRenderCaches()
    : self(std::make_shared<CanvasRenderCaches*>(this))
{ }

// The cell is written here and read on the main queue without a lock, so the object has to be
// destroyed on the main thread.
CanvasRenderCaches::~CanvasRenderCaches()
{
    *self = nullptr;
}

bool CanvasRenderCaches::drawsLong(const QList<Annotation>& annotations)
{
    // About 50 ms of drawing: a pen point costs some 10 µs, a shadowed shape 100 µs, a character 1 µs.
    qint64 points = 0, characters = 0;
    for (const Annotation& a : annotations) {
        points += a.points.size();
        characters += a.text.size();
    }
    // One limit is enough: 5000 points at 10 µs, 500 shapes at 100 µs and 50000 characters at 1 µs
    // each come to 50 ms.
    return points > 5000 || annotations.size() > 500 || characters > 50000;
}

// Works from its arguments alone, since it also runs on the worker. Pasted images come first, then
// effects, spotlights and single shapes. With an area, the caller must have put the base pixels
// back there, or translucent drawing would add up.
void CanvasRenderCaches::drawScene(QImage& bitmap, const SceneJob& job, EffectCache& effects,
    const QSet<QUuid>& liveEffectIDs, const std::optional<QRect>& area)
{
    QPainter painter(&bitmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRect clip = area ? *area : job.base.rect();
    if (area)
        painter.setClipRect(clip);
    const auto reaches = [&](const Annotation& a) {
        if (!area)
            return true;
        // An annotation with unknown bounds counts as touching, because leaving it out could leave
        // a hole.
        const auto drawn = AnnotationRenderer::drawnBounds(a, job.options);
        return !drawn || drawn->intersects(QRectF(clip));
    };
    QList<Annotation> touching;
    for (const Annotation& a : job.prefix) {
        if (reaches(a))
            touching.append(a);
    }
    AnnotationRenderer::drawLayers(touching, painter, job.frameOptions);
    if (std::any_of(touching.begin(), touching.end(), [](const Annotation& a) { return isEffect(a.kind); }))
        AnnotationRenderer::drawEffects(touching, painter, effects, liveEffectIDs);
    // The darkening is one pass over the full list, done before the shapes so that they aren't
    // dimmed. Intersecting keeps the clip of a patch in force, and restore() takes the extra clip
    // off again.
    if (job.bakedSpotlights) {
        painter.save();
        painter.setClipRect(QRect(0, 0, job.base.width(), job.base.height()), Qt::IntersectClip);
        AnnotationRenderer::drawSpotlight(job.all, painter, job.base.width(), job.base.height());
        painter.restore();
    }
    for (const Annotation& a : touching) {
        if (!CanvasRenderCachesLocal::isDrawable(a.kind))
            continue;
        // The magnifier reads its own source image; the other kinds get the ordinary one.
        AnnotationRenderer::draw(a, painter, job.options,
            a.kind == AnnotationKind::magnifier ? &job.magnifierSource : &job.source);
    }
}

void CanvasRenderCaches::drawSceneOnWorker(SceneKey key, SceneJob job)
{
    // Set before the job starts and cleared in the callback even when the bitmap failed, so a
    // later frame can try again.
    pendingScene = true;
    GlobalQueue::async([key = std::move(key), job = std::move(job), owner = self]() mutable {
        QImage bitmap = cacheBitmap(job.base);
        if (!bitmap.isNull()) {
            // The worker builds its own effect cache, because the member may be replaced on the
            // main thread at the same time.
            EffectCache effects(job.source);
            drawScene(bitmap, job, effects, {}, std::nullopt);
        }
        MainQueue::async([key = std::move(key), bitmap = std::move(bitmap), owner] {
            CanvasRenderCaches* caches = *owner;
            if (!caches)
                return;
            caches->pendingScene = false;
            // Kept even when the document moved on meanwhile: the next frame updates it from here
            // by the areas that changed.
            if (!bitmap.isNull())
                caches->sceneCache = std::pair { key, bitmap };
            // Called after a failure too, so a waiting canvas isn't left without an answer.
            if (caches->onSceneReady)
                caches->onSceneReady();
        });
    });
}

// No value means that everything must be drawn again, an empty rect that nothing visible changed,
// and otherwise the rect holds the pixels to redraw.
std::optional<QRect> CanvasRenderCaches::changedArea(const QList<Annotation>& before,
    const QList<Annotation>& after, const RenderOptions& options, const QRect& image)
{
    // What lies between the longest common start and the longest common end changed (moved,
    // restyled, added, removed or restacked).
    qsizetype head = 0;
    // From A B C D to A X C D the head is 1 and the tail 2, which leaves B and X as changed.
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    // Bounded by what the head left over, so no element counts twice: from A A to A the head is 1,
    // the tail 0, and the second A counts as removed.
    while (tail < before.size() - head && tail < after.size() - head
        && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    QRectF changed;
    QRectF changedPixels; // of the effects and pasted images, which the magnifiers show
    const auto add = [&](const Annotation& a) {
        const auto drawn = AnnotationRenderer::drawnBounds(a, options);
        if (!drawn)
            return false;
        changed |= *drawn;
        if (isEffect(a.kind) || a.kind == AnnotationKind::image)
            changedPixels |= *drawn;
        return true;
    };
    // Old places are needed to erase and new ones to draw, so both lists contribute.
    for (qsizetype i = head; i < before.size() - tail; ++i) {
        if (!add(before[i]))
            return std::nullopt;
    }
    for (qsizetype i = head; i < after.size() - tail; ++i) {
        if (!add(after[i]))
            return std::nullopt;
    }
    // A magnifier's lens shows the effects under its source circle, wherever the lens lies.
    for (const Annotation& a : after) {
        if (a.kind != AnnotationKind::magnifier || changedPixels.isEmpty())
            continue;
        // A rect of 100 by 60 gives a radius of 52 with the margin of 2, so a square of 104 around
        // its centre is tested.
        const QRectF r = a.rect.normalized();
        const double radius = std::max(r.width(), r.height()) / 2 + 2;
        const QRectF square(r.center() - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
        if (square.intersects(changedPixels) && !add(a))
            return std::nullopt;
    }
    if (changed.isEmpty())
        return QRect();
    // Rounds outwards and adds a pixel for soft edges: 10.4 to 20.2 covers the pixels 9 to 21.
    // Cutting it to the image keeps restoreBase inside the scan lines.
    const QRect area = changed.toAlignedRect().adjusted(-1, -1, 1, 1) & image;
    // Past about half of the image, drawing it all again is as quick.
    if (qint64(area.width()) * area.height() * 2 > qint64(image.width()) * image.height())
        return std::nullopt;
    return area;
}

// Everything from the first live annotation on stays out of the prefix, even if it doesn't change
// itself, to keep the stacking order. With five annotations and the third one live, prefixCount is
// 2; with none live it is 5.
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
    // An empty tail counts as plain, so without live annotations only the draft decides.
    result.plainTail
        = std::all_of(annotations.begin() + firstLive, annotations.end(), plain) && (!draft || plain(*draft));
    const bool anySpotlight = std::any_of(annotations.begin(), annotations.end(), [](const Annotation& a) {
        return a.kind == AnnotationKind::spotlight;
    }) || (draft && draft->kind == AnnotationKind::spotlight);
    // A spotlight in the tail or the draft already makes the tail not plain, so baked spotlights
    // all lie in the prefix.
    result.bakedSpotlights = result.plainTail && anySpotlight;
    return result;
}
