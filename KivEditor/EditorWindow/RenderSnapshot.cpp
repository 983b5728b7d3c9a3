/*
 * Turns a frozen copy of the editor's state into export images and shots. capture fills the
 * values; render then draws all annotations at the base's size, and finish cuts the result and
 * filters it. makeShot wraps a finished image under the editor shot's id and has indexImage build
 * a second picture without the marks that lie over the words. The drawing methods are const and
 * work from the copied values, so one full render can be finished for several purposes.
 */
#include "KivEditor/EditorWindow/RenderSnapshot.h"

#include "KivEditor/AnnotationRenderer.h"
#include "KivEditor/EditorDocument.h"

RenderSnapshot RenderSnapshot::capture(
    const EditorDocument& document, bool unitPx, const std::optional<QRectF>& region)
{
    const ShotPtr& shot = document.shot();
    RenderSnapshot s;
    s.base = shot->image;
    s.annotations = document.annotations();
    s.images = document.images();
    s.scale = shot->scale;
    s.date = shot->date;
    s.context = shot->context;
    s.sourceRect = shot->sourceRect;
    s.fileURL = shot->fileURL;
    s.hasAlpha = shot->hasAlpha;
    s.unitPx = unitPx;
    s.region = region;
    s.filter = EditorHooks::shared().exportFilter;
    s.shotRef = shot;
    s.preferredName = shot->preferredName;
    return s;
}

QImage RenderSnapshot::cropToRegion(const QImage& image, const std::optional<QRectF>& region)
{
    if (!region || image.isNull())
        return image;
    // Edges move outward to whole pixels: x from 10.4 to 20.2 becomes 10 to 21, 11 pixels wide.
    const QRect integral = region->normalized().toAlignedRect();
    // The size is tested before clipping, so a 5 pixel wide region with 4 pixels outside the image
    // is still cropped, to 1 pixel.
    if (integral.width() < 2 || integral.height() < 2)
        return image;
    const QRect inside = integral.intersected(image.rect());
    if (inside.isEmpty())
        return image;
    if (inside == image.rect())
        return image;
    const QImage cropped = image.copy(inside);
    return cropped.isNull() ? image : cropped;
}

QImage RenderSnapshot::render(ExportPurpose purpose) const
{
    return finish(purpose, renderFull());
}

QImage RenderSnapshot::renderFull() const
{
    return renderFull(nullptr);
}

QImage RenderSnapshot::renderFull(QImage* stage) const
{
    return AnnotationRenderer::renderImage(base, annotations, renderOptions(), stage);
}

RenderOptions RenderSnapshot::renderOptions() const
{
    RenderOptions options;
    options.pointScale = scale;
    options.deviceScale = 1;
    options.unitPx = unitPx;
    options.showOverlays = true;
    options.images = images;
    return options;
}

// The order matters: the filter gets the image already cut to the region, while the shot passed
// beside it holds the whole base. Purposes other than copy and drag keep the full frame. A null
// render is returned before the filter could see it.
QImage RenderSnapshot::finish(ExportPurpose purpose, QImage image) const
{
    if (image.isNull())
        return image;
    if (purpose == ExportPurpose::copy || purpose == ExportPurpose::drag)
        image = cropToRegion(image, region);
    if (filter)
        image = filter(image, purpose, baseShot());
    return image;
}

ShotPtr RenderSnapshot::baseShot() const
{
    return std::make_shared<Shot>(
        base, scale, date, context, sourceRect, fileURL, hasAlpha, QUuid::createUuid());
}

bool RenderSnapshot::hidesPixels(const Annotation& annotation)
{
    switch (annotation.kind) {
    case AnnotationKind::rect:
    case AnnotationKind::ellipse:
        // Fill and opacity multiply: 0.8 at opacity 0.7 gives 0.56 and hides, 0.8 at 0.6 gives
        // 0.48 and counts as a mark.
        return annotation.fill * annotation.opacity >= 0.5;
    case AnnotationKind::image:
        return true;
    default:
        return isEffect(annotation.kind);
    }
}

QImage RenderSnapshot::indexImage(const QImage& rendered) const
{
    // The split keeps the annotations' order, so overlapping covers are stacked as in the render.
    QList<Annotation> hiding;
    bool marked = false;
    for (const Annotation& annotation : annotations) {
        if (hidesPixels(annotation))
            hiding.append(annotation);
        else
            marked = true;
    }
    // Nothing drawn over the words: the render itself is what the index reads.
    if (!marked || base.isNull())
        return {};
    QImage underneath = base;
    if (!hiding.isEmpty()) {
        // Same values as renderOptions; a change there belongs here too, or the covers would be
        // drawn differently from the render.
        RenderOptions options;
        options.pointScale = scale;
        options.deviceScale = 1;
        options.unitPx = unitPx;
        options.showOverlays = true;
        options.images = images;
        underneath = AnnotationRenderer::renderImage(base, hiding, options);
        if (underneath.isNull())
            return {};
    }
    // The same part of the shot as the render (a copy or drag is cut to the region).
    if (rendered.size() == underneath.size())
        return underneath;
    // For an 800 × 600 region of a 4000 × 3000 shot the cut matches a copy's size. If a filter
    // padded that copy to 840 × 640, neither size would match and the result is null, so the index
    // is not given a picture with a different layout.
    const QImage cut = cropToRegion(underneath, region);
    return cut.size() == rendered.size() ? cut : QImage();
}

ShotPtr RenderSnapshot::makeShot(const QImage& image, std::optional<QString> file) const
{
    // Only the id comes from the live shot; the name comes from the snapshot, so a later rename
    // does not reach this export.
    auto shot = std::make_shared<Shot>(image, scale, date, context, sourceRect, file ? file : fileURL,
        hasAlpha, shotRef ? shotRef->id : QUuid::createUuid());
    shot->preferredName = preferredName;
    shot->indexImage = indexImage(image);
    return shot;
}
