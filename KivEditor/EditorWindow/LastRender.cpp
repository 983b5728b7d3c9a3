/*
 * Keeps one full render with the inputs behind it and picks the cheapest way to the next. Equal
 * inputs return the kept image; a difference confined to annotations goes through changedPlaces,
 * whose rectangles are repainted from the kept stage; anything else is drawn anew. source, image
 * and stage must change together, because a repaint is right only while source describes what
 * image shows.
 */
#include "KivEditor/EditorWindow/LastRender.h"

#include "KivEditor/AnnotationRenderer.h"

LastRender::Inputs LastRender::inputsOf(const RenderSnapshot& snapshot)
{
    Inputs inputs { snapshot.base.cacheKey(), snapshot.annotations, {}, snapshot.scale, snapshot.unitPx };
    for (auto it = snapshot.images.cbegin(); it != snapshot.images.cend(); ++it)
        inputs.images.insert(it.key(), it->cacheKey());
    return inputs;
}

std::optional<QList<QRect>> LastRender::changedPlaces(
    const Inputs& was, const Inputs& now, const RenderOptions& options, const QSize& size)
{
    if (was.base != now.base || was.images != now.images || was.scale != now.scale
        || was.unitPx != now.unitPx)
        return std::nullopt;
    // The maps point into the two annotation lists, which must stay untouched until this call
    // returns.
    QHash<QUuid, const Annotation*> before;
    QHash<QUuid, const Annotation*> after;
    for (const Annotation& a : was.annotations)
        before.insert(a.id, &a);
    for (const Annotation& a : now.annotations)
        after.insert(a.id, &a);
    // Two annotations under one id cannot be told apart.
    if (before.size() != was.annotations.size() || after.size() != now.annotations.size())
        return std::nullopt;
    // An id missing on the other side yields a null match, so added and removed annotations count
    // as changed.
    const auto unchanged = [&](const Annotation& a, const QHash<QUuid, const Annotation*>& other) {
        const Annotation* match = other.value(a.id);
        return match && *match == a;
    };
    // Outside the changed places the kept pixels stay right only while the annotations that did
    // not change overlap in the same order.
    QList<QUuid> keptBefore;
    QList<QUuid> keptAfter;
    for (const Annotation& a : was.annotations) {
        if (unchanged(a, after))
            keptBefore.append(a.id);
    }
    for (const Annotation& a : now.annotations) {
        if (unchanged(a, before))
            keptAfter.append(a.id);
    }
    // From A, B, C to A, C, B with no edits the lists differ and a full render follows. If B was
    // also edited, both lists are A, C and repainting B's places is enough.
    if (keptBefore != keptAfter)
        return std::nullopt;

    const QRect image(QPoint(0, 0), size);
    QList<QRect> places;
    qint64 pixels = 0;
    // False means the annotation cannot be repainted by place. One that lies wholly outside the
    // image adds no rectangle but still returns true.
    const auto touch = [&](const Annotation& a) {
        if (!AnnotationRenderer::isDrawable(a.kind))
            return false;
        const std::optional<QRectF> bounds = AnnotationRenderer::drawnBounds(a, options);
        if (!bounds)
            return false;
        const QRect place = bounds->toAlignedRect().adjusted(-1, -1, 1, 1) & image;
        if (!place.isEmpty()) {
            places.append(place);
            pixels += qint64(place.width()) * place.height();
        }
        return true;
    };
    // An edited annotation is touched twice: here for the place it leaves, below for the place it
    // now takes.
    for (const Annotation& a : was.annotations) {
        if (!unchanged(a, after) && !touch(a))
            return std::nullopt;
    }
    for (const Annotation& a : now.annotations) {
        if (!unchanged(a, before) && !touch(a))
            return std::nullopt;
    }
    // Overlaps are counted twice, which leans towards a full render. In a 1000 × 1000 image the
    // bound is 350,000 pixels: moving a 500 × 400 annotation adds up to at least 400,000 and is
    // refused.
    if (double(pixels) > largestRepaintShare * double(size.width()) * double(size.height()))
        return std::nullopt;
    return places;
}

QImage LastRender::fullRender(const RenderSnapshot& snapshot)
{
    Inputs inputs = inputsOf(snapshot);
    if (source && !image.isNull()) {
        if (*source == inputs)
            return image;
        const RenderOptions options = snapshot.renderOptions();
        if (const auto places = changedPlaces(*source, inputs, options, image.size())) {
            // Painted in place: a copy handed out earlier (on the clipboard) keeps its own pixels.
            if (AnnotationRenderer::repaintRects(image, stage, snapshot.annotations, options, *places)) {
                source = std::move(inputs);
                return image;
            }
        }
    }
    // A repaint that did not succeed ends up here too; image and stage are both replaced, so
    // nothing it left behind is used.
    image = snapshot.renderFull(&stage);
    if (image.isNull()) {
        // Without a source the next call cannot take the failed render for a kept one.
        source.reset();
        stage = {};
    } else {
        source = std::move(inputs);
    }
    return image;
}
