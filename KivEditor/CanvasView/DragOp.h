#pragma once

#include "KivEditor/EditorDocument.h"

#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QUuid>

#include <optional>

// The pointer drag in progress on the canvas, from the press to the release. Which fields mean
// something depends on the kind; the rest keep their empty values.
struct DragOp {
    enum class Kind { pan, create, move, handle, rubber, region, regionHandle, regionMove, zoomBox, none };

    Kind kind = Kind::none;
    // pan, rubber, zoomBox: view points. create, move, region, regionMove: image pixels (a region's
    // start is already clamped into the image).
    QPointF start;
    // pan: the canvas offset at the press.
    QPointF offset;
    // move, handle: the document at the press; what the release records and Esc restores.
    std::optional<EditorDocument::State> before;
    // move, handle: whether the document had unsaved changes at the press.
    bool wasDirty = false;
    // move: the annotations as they were at the press; handle: the one whose handle is dragged.
    QList<Annotation> originals;
    // move: how far the originals are moved now (after snapping), in image pixels.
    QPointF delta;
    // handle, regionHandle: the handle's index.
    int index = -1;
    // regionHandle, regionMove: the region at the press.
    QRectF original;
    // rubber: the selection kept (Shift held at the press).
    QSet<QUuid> base;
    // create: the document's bound on points was reached during this stroke (and said once).
    bool full = false;

    bool is(Kind k) const { return kind == k; }
    bool isNone() const { return kind == Kind::none; }
};
