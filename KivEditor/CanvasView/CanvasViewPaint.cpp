/*
 * Paints the canvas from back to front: backdrop and image shadow, transparency checker, the shot
 * with its annotations, then the overlays. paintEvent works in view points; drawImageBlock moves
 * the painter to image pixels for its part. There it either puts the later annotations on top of a
 * cached scene of the earlier ones, or draws every layer directly. The shot's own pixels go
 * through drawShotPixels, which prefers a copy already scaled for the screen. During a move,
 * unchanged annotations on top of the scene are drawn by m_sprite.
 */
#include "KivEditor/CanvasView/CanvasView.h"

#include "KivEditor/AnnotationRenderer.h"
#include "KivEditor/CanvasView/CanvasBackdrop.h"
#include "KivEditor/CanvasView/EditorCanvasController.h"
#include "KivEditor/EditorHooks.h"
#include "KivEditor/EditorModel.h"
#include "KivKit/Runtime/KitClock.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/EditorTokens.h"
#include "Platform/Log.h"

#include <QPaintEvent>

#include <algorithm>
#include <cmath>

namespace CanvasViewPaintLocal {

// The kinds drawn one by one in the last pass of the direct path. Effects and spotlights have
// passes of their own there, and images are skipped as well.
bool isDrawable(AnnotationKind kind)
{
    return !isEffect(kind) && kind != AnnotationKind::spotlight && kind != AnnotationKind::image;
}

bool any(const QList<Annotation>& all, bool (*test)(const Annotation&))
{
    return std::any_of(all.begin(), all.end(), test);
}

// The pixels wholly inside `r`.
QRect wholePixelsInside(const QRectF& r)
{
    if (!r.isValid())
        return {};
    // QRect takes its second corner as the last pixel inside, hence the -1. A span from 10.2 to
    // 20.7 gives pixels 11 to 19. One too thin to hold a whole pixel gives an empty rectangle,
    // which takes nothing from a region.
    return QRect(QPoint(int(std::ceil(r.left())), int(std::ceil(r.top()))),
        QPoint(int(std::floor(r.right())) - 1, int(std::floor(r.bottom())) - 1));
}

} // namespace CanvasViewPaintLocal

void CanvasView::logOpeningTime()
{
    auto* controller = dynamic_cast<EditorCanvasController*>(m_model.controller.data());
    if (!controller || !controller->openStartedAt)
        return;
    const double started = *controller->openStartedAt;
    // Cleared on the first paint that finds it, so one opening is logged once and later paints
    // return early.
    controller->openStartedAt.reset();
    const qint64 ms = qint64((KitClock::system().now() - started) * 1000);
    const QImage& base = m_model.document()->base();
    qCInfo(lcEditor, "Vantle editor-open %lld ms (%dx%d px)", static_cast<long long>(ms), base.width(),
        base.height());
}

void CanvasView::paintEvent(QPaintEvent* event)
{
    logOpeningTime();
    QPainter painter(this);
    if (!painter.isActive())
        return;
    // Set before anything is painted, because the viewport rounds its offset to this device-pixel
    // grid.
    m_input.viewport.backingScale = deviceRatio();
    const QRectF dirty = event->rect();
    const bool dark = Appearance::isDark(this);
    const QRectF image = m_input.imageRectInView();
    const bool hasAlpha = m_model.document()->shot()->hasAlpha;
    // Under an opaque shot nothing of the backdrop or the image's shadow shows: they are painted
    // only around it (a drag or a pan at 100 % paints none). The image's edge pixels may be
    // partly covered, hence the margin.
    QRegion around = event->region();
    // A shot with alpha keeps the whole region, since what lies behind can show through.
    if (!hasAlpha)
        around -= CanvasViewPaintLocal::wholePixelsInside(image.adjusted(1, 1, -1, -1));
    if (!around.isEmpty()) {
        painter.save();
        // The clip also keeps the shadow and its white fill from being painted under an opaque
        // shot.
        painter.setClipRegion(around, Qt::IntersectClip);
        for (const QRect& part : around) {
            CanvasBackdrop::drawPattern(painter, part, dark, Ed::nsCanvasBackdrop().resolve(this),
                Ed::nsCanvasPattern().resolve(this));
        }
        // The shadow reaches past the image, so it is redrawn when the dirty area comes within 50
        // points of it.
        if (image.adjusted(-50, -50, 50, 50).intersects(dirty)) {
            QColor fill = Qt::white;
            // An opaque white fill would show through the transparent parts of the shot.
            if (hasAlpha)
                fill.setAlphaF(0.01f);
            CanvasBackdrop::drawImageShadow(
                painter, image, dark ? 10 : 4, dark ? 40 : 18, Ed::nsImageShadow().resolve(this), fill);
        }
        painter.restore();
    }
    if (hasAlpha)
        CanvasBackdrop::drawTransparencyChecker(painter, image, dirty);
    // The region itself is passed on, not just its bounding rectangle, so that culling can use its
    // gaps.
    drawImageBlock(painter, event->region());
    drawOverlays(painter);
}

// The painter must already be in image pixels, with the image's corner at the origin.
void CanvasView::drawShotPixels(QPainter& painter, const QImage& image)
{
    const QRectF whole(0, 0, image.width(), image.height());
    const double ratio = deviceRatio();
    // Device pixels per image pixel: k = 0.25 on a screen with ratio 2 gives 0.5.
    const double scale = m_input.viewport.k() * ratio;
    if (!DisplayCopy::worthCopying(image, scale)) {
        painter.drawImage(whole, image);
        return;
    }
    if (const QImage* copy = m_displayCopy.copyFor(image, scale, ratio)) {
        // Pixel for pixel: the offset lies on the device-pixel grid.
        painter.save();
        // Without the image transform the painter is back in view points, where the viewport's
        // offset is the image's top left corner.
        painter.resetTransform();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(m_input.viewport.offset, *copy);
        painter.restore();
        return;
    }
    // Until the copy is ready (a frame or two) the nearest pixels stand in: a fraction of the
    // cost of resampling the whole image.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(whole, image);
    painter.restore();
}

// Gives the annotation as it was before the drag if `annotation` is exactly that one shifted by
// the drag's delta, and null otherwise. The pointer leads into the drag's own list of originals,
// so it must not be kept past the drag.
const Annotation* CanvasView::movedOriginal(const Annotation& annotation) const
{
    if (!m_input.op.is(DragOp::Kind::move))
        return nullptr;
    for (const Annotation& original : m_input.op.originals) {
        if (original.id != annotation.id)
            continue;
        // Anything else changed on the way (a style key during the drag) is drawn as it is.
        Annotation moved = original;
        moved.move(m_input.op.delta.x(), m_input.op.delta.y());
        return moved == annotation ? &original : nullptr;
    }
    return nullptr;
}

void CanvasView::drawImageBlock(QPainter& painter, const QRegion& region)
{
    // Outside a move the sprite is dropped, so the next drag cannot start with an old picture.
    if (!m_input.op.is(DragOp::Kind::move))
        m_sprite.clear();
    const QRectF dirty = region.boundingRect();
    using namespace CanvasViewPaintLocal;
    const auto& doc = m_model.document();
    const QImage& base = doc->base();
    QList<Annotation> all = doc->annotations();
    // The draft goes last, on top of the rest. This also leaves the indexes of the document's
    // annotations unchanged, which the plan's prefixCount counts on.
    if (m_input.draft)
        all.append(*m_input.draft);
    const QRectF image = m_input.imageRectInView();
    // Annotations can lie outside the image, so a dirty area that misses the image is skipped only
    // when there are none.
    if (!image.intersects(dirty) && all.isEmpty())
        return;
    const RenderOptions options = renderOptions();
    const QSet<QUuid> liveEffects = m_input.liveEffectIDs();
    const double z = m_input.viewport.k();
    const double ratio = deviceRatio();

    painter.save();
    painter.setClipRect(dirty);
    painter.translate(m_input.viewport.offset);
    painter.scale(z, z);
    // At k = 0.5 on a screen with ratio 2, one image pixel fills one device pixel. Smoothing could
    // only blur it, so it is turned off there, as it is from zoom 2 upwards.
    const bool exact = std::abs(z * ratio - 1) < 0.001;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !(m_model.zoom() >= 2 || exact));
    painter.setRenderHint(QPainter::Antialiasing, true);

    CanvasRenderCaches::Frame frame { base, doc->baseVersion(), options.showOverlays, options.unitPx,
        m_editingID, options };
    const bool hasEffects = any(all, [](const Annotation& a) { return isEffect(a.kind); });
    const bool hasMagnifier
        = any(all, [](const Annotation& a) { return a.kind == AnnotationKind::magnifier; });
    // The composite is built only when an effect or a magnifier will read from it; otherwise the
    // base image serves as it is.
    const QImage source = (hasEffects || hasMagnifier) ? m_caches.compositeImage(frame, all) : base;
    // Magnifiers read from an image of their own, built on `source`, so `source` has to be ready
    // first.
    const QImage magnifierSource
        = hasMagnifier ? m_caches.postEffectsImage(frame, all, source, liveEffects) : source;
    const QRectF whole(0, 0, base.width(), base.height());
    // The test is made against the region, not its bounding rectangle: when a drag dirties two
    // separate patches, an annotation between them is skipped. The margin of 56 view points allows
    // for what is drawn outside the bounds.
    const auto culled = [&](const Annotation& a) {
        return !region.intersects(
            m_input.viewport.imageRectToView(a.bounds()).adjusted(-56, -56, 56, 56).toAlignedRect());
    };
    const auto drawOne = [&](const Annotation& a, const RenderOptions& o) {
        AnnotationRenderer::draw(
            a, painter, o, a.kind == AnnotationKind::magnifier ? &magnifierSource : &source);
    };

    // The first prefixCount annotations can be baked into the scene; the loop below draws those
    // from that index on.
    const auto plan = CanvasRenderCaches::plan(doc->annotations(), m_input.draft, m_input.liveIDs());
    std::optional<QImage> scene;
    if (plan.plainTail && plan.prefixCount > 0)
        scene = m_caches.sceneImage(
            frame, all, plan.prefixCount, plan.bakedSpotlights, magnifierSource, source, liveEffects);
    // scenePending is asked after sceneImage has had its chance to start the work, so the order of
    // the two matters.
    if (scene || m_caches.scenePending()) {
        // While a long scene is drawn on a worker the shot shows alone for a moment.
        if (scene)
            painter.drawImage(whole, *scene);
        else
            drawShotPixels(painter, base);
        for (int i = plan.prefixCount; i < all.size(); ++i) {
            if (culled(all[i]))
                continue;
            // An annotation that has only been shifted is drawn by the sprite at the drag's delta;
            // one that differs in any other way is rendered afresh.
            if (const Annotation* original = movedOriginal(all[i]))
                m_sprite.draw(painter, *original, m_input.op.delta, options, &source);
            else
                drawOne(all[i], options);
        }
    } else {
        // The order sets what covers what: shot, layers, effects, spotlight, and the remaining
        // annotations on top.
        drawShotPixels(painter, base);
        AnnotationRenderer::drawLayers(all, painter, options);
        if (hasEffects)
            AnnotationRenderer::drawEffects(all, painter, m_caches.effectCacheFor(source), liveEffects);
        painter.save();
        // Keeps the spotlight pass off the canvas around the image.
        painter.setClipRect(whole, Qt::IntersectClip);
        AnnotationRenderer::drawSpotlight(all, painter, base.width(), base.height());
        painter.restore();
        for (const Annotation& a : all) {
            if (isDrawable(a.kind) && !culled(a))
                drawOne(a, options);
        }
    }
    drawSpotlightOutlines(painter, all);
    if (!m_model.overlaysHidden()) {
        const auto hook = EditorHooks::shared().canvasOverlay;
        // The hook may be unset or may return nothing. Its picture is stretched over the whole
        // image, whatever its own size.
        if (hook) {
            if (const auto overlay = hook(*doc))
                painter.drawImage(whole, *overlay);
        }
    }
    painter.restore();
}
