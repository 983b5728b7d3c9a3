#pragma once

#include "KivEditor/Annotation.h"
#include "KivEditor/EditorHooks.h"
#include "KivEditor/ExportPurpose.h"
#include "KivEditor/RenderOptions.h"
#include "KivKit/Shot/Shot.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QUuid>

#include <optional>

class EditorDocument;

// Everything one export render needs, copied out of the live document and model on the main
// thread. It holds only images (shared, never changed), values and the editor's shot object,
// which it reads only for its fixed id, so it may be rendered on any thread.
struct RenderSnapshot {
    QImage base;
    QList<Annotation> annotations;
    QHash<QUuid, QImage> images;
    double scale = 1;
    QDateTime date;
    ShotContext context;
    std::optional<QRectF> sourceRect;
    std::optional<QString> fileURL;
    bool hasAlpha = false;
    bool unitPx = false;
    // The crop or measure region, in image pixels.
    std::optional<QRectF> region;
    EditorHooks::ExportFilter filter;
    ShotPtr shotRef;
    // The editor shot's preferred name when the snapshot was taken.
    std::optional<QString> preferredName;

    // Reads the document, the unit and the region now, and the export filter installed now.
    static RenderSnapshot capture(
        const EditorDocument& document, bool unitPx, const std::optional<QRectF>& region);

    // The annotated image at the base's pixel size; cropped to the region for copy and drag;
    // passed through the filter last.
    QImage render(ExportPurpose purpose) const;
    // The annotated image at the base's pixel size alone (null when it could not be made), and
    // what render makes of it for a purpose.
    QImage renderFull() const;
    // The same, also handing out the render's stage (see AnnotationRenderer::renderImage).
    QImage renderFull(QImage* stage) const;
    // What a full render is drawn with.
    RenderOptions renderOptions() const;
    QImage finish(ExportPurpose purpose, QImage full) const;
    // The rendered image as a shot that keeps the editor shot's id and preferred name; `fileURL`
    // none keeps the snapshot's file.
    // The shot's indexImage is set when marks are drawn over the capture.
    ShotPtr makeShot(const QImage& image, std::optional<QString> fileURL = std::nullopt) const;
    // What the history's text index should read for a render of this snapshot: the base with only
    // the annotations that hide pixels (effects, pasted images, filled shapes) drawn, cut like the
    // render; null when no other mark is drawn or the two cannot be matched.
    QImage indexImage(const QImage& rendered) const;
    // Whether an annotation covers what lies under it on purpose (kept in the indexed image).
    static bool hidesPixels(const Annotation& annotation);
    // A new shot of the un-annotated base (fresh id, no preferred name): what the filter is given.
    ShotPtr baseShot() const;

    // The image cropped to the region made integral (outward to whole pixels) and clipped to the
    // image; the image itself when the region is under 2 px either way or lies outside.
    static QImage cropToRegion(const QImage& image, const std::optional<QRectF>& region);
};
