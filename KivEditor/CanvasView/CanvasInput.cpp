/*
 * Keeps the canvas viewport, the pointer readouts and the cursor in step with the editor model.
 * Zoom lives in both the viewport and the model: code here that changes the view first pulls the
 * model's zoom and the image size in with syncZoomFromModel, then changes the viewport, and a zoom
 * change ends in finishViewportChange, which writes the zoom back and tells the host. The
 * userZoomed flag decides whether a resize or a new image size fits the picture again or leaves
 * the user's view alone. Hit tests and the cursor choice only read this state and the current
 * drag.
 */
#include "KivEditor/CanvasView/CanvasInput.h"

#include "KivEditor/EditorModel.h"

#include <algorithm>
#include <cmath>

CanvasInput::CanvasInput(EditorModel& model, CanvasHost& host)
    : m_model(model)
    , m_host(host)
{
    viewport.scale = model.document()->shot()->scale;
    viewport.zoom = model.zoom();
    viewport.imageSize = imageSize();
    // Starting from the real size lets documentChanged return early until the image takes another
    // size.
    shownImageSize = viewport.imageSize;
}

QSizeF CanvasInput::imageSize() const
{
    const QImage& base = m_model.document()->base();
    return QSizeF(base.width(), base.height());
}

void CanvasInput::syncZoomFromModel()
{
    // The window may set the model's zoom or replace the base image between events.
    viewport.zoom = m_model.zoom();
    viewport.scale = m_model.document()->shot()->scale;
    viewport.imageSize = imageSize();
}

void CanvasInput::finishViewportChange(bool clamp)
{
    viewport.alignOffsetToPixels();
    if (clamp)
        viewport.clampOffset();
    // The zoom has to go back to the model here: the next syncZoomFromModel copies the model's
    // value over the viewport's, so a zoom kept only in the viewport would be lost.
    m_model.setZoom(viewport.zoom);
    m_host.viewportChanged();
    // The image moved under a still pointer.
    if (pointerInside && lastMouse)
        updateReadouts(*lastMouse);
}

void CanvasInput::documentChanged()
{
    const QSizeF size = imageSize();
    if (size == shownImageSize)
        return;
    shownImageSize = size;
    syncZoomFromModel();
    // Before the first fit the view may have no usable size yet, so fitting is left to resized
    // until didInitialFit is set.
    if (!userZoomed && didInitialFit) {
        fitRect(QRectF(QPointF(0, 0), size), std::nullopt, 1);
        return;
    }
    viewport.clampOffset();
    finishViewportChange(false);
}

void CanvasInput::setZoom(std::optional<QPointF> anchor, double zoom)
{
    syncZoomFromModel();
    userZoomed = true;
    viewport.setZoom(anchor, zoom);
    finishViewportChange(true);
}

void CanvasInput::fitRect(const QRectF& rect, std::optional<double> zoom, double maximum)
{
    syncZoomFromModel();
    // When the viewport reports no fit, neither the model nor the host is told of a change.
    if (!viewport.fitRect(rect, zoom, maximum))
        return;
    finishViewportChange(false);
}

void CanvasInput::fitToWindow()
{
    userZoomed = false;
    fitRect(QRectF(QPointF(0, 0), imageSize()), std::nullopt, 1);
}

void CanvasInput::zoomToActualSize()
{
    fitRect(QRectF(QPointF(0, 0), imageSize()), 1.0, 16);
    // Set after the fit because fitRect leaves the flag alone; without it the next resize would
    // fit the whole image again and drop the zoom of 1.0.
    userZoomed = true;
}

// The region takes precedence over the selected annotations, whose bounds are joined into one box.
// With neither, or with a target no wider than 1 pixel, this falls back to fitToWindow, which also
// clears userZoomed.
void CanvasInput::zoomToSelection()
{
    QRectF target;
    if (m_model.region()) {
        target = *m_model.region();
    } else {
        for (const Annotation& a : m_model.selectedAnnotations())
            target = target.isNull() ? a.bounds() : target.united(a.bounds());
    }
    if (!target.isNull() && target.width() > 1) {
        fitRect(target, std::nullopt, 8);
        userZoomed = true;
    } else {
        fitToWindow();
    }
}

// The target is the region, else the joined frames of the selected annotations, else the whole
// image; the zoom stays as it is.
void CanvasInput::centerOnCorner(bool bottomRight)
{
    syncZoomFromModel();
    QRectF target;
    if (m_model.region()) {
        target = *m_model.region();
    } else {
        for (const Annotation& a : m_model.selectedAnnotations())
            target = target.isNull() ? a.frame() : target.united(a.frame());
        if (target.isNull())
            target = QRectF(QPointF(0, 0), imageSize());
    }
    viewport.centerOn(bottomRight ? target.bottomRight() : target.topLeft());
    finishViewportChange(false);
}

void CanvasInput::resized(const QSizeF& size, double backingScale)
{
    syncZoomFromModel();
    const QSizeF old = viewport.bounds;
    viewport.bounds = size;
    viewport.backingScale = backingScale > 0 ? backingScale : 2;
    // Until the user zooms or pans, a resize fits the image again. Sizes of 50 points or less are
    // passed over, so a view that has not been laid out yet does not use up the first fit.
    if ((!didInitialFit || !userZoomed) && size.width() > 50 && size.height() > 50) {
        didInitialFit = true;
        userZoomed = false;
        fitRect(QRectF(QPointF(0, 0), imageSize()), std::nullopt, 1);
        return;
    }
    // Half of the size change goes to each side, so the image keeps its place relative to the
    // view's centre: growing from 800 to 1000 points wide moves the offset by 100.
    viewport.offset.rx() += (size.width() - old.width()) / 2;
    viewport.alignOffsetToPixels();
    viewport.offset.ry() += (size.height() - old.height()) / 2;
    viewport.alignOffsetToPixels();
    m_host.viewportChanged();
}

void CanvasInput::updateReadouts(const QPointF& view)
{
    const QPointF p = viewport.viewToImage(view);
    const QSizeF size = imageSize();
    auto& readouts = m_model.readouts();
    // The far edges count as outside: on an image 100 pixels wide, x = 99.9 reads column 99, while
    // x = 100 clears the readouts.
    if (p.x() >= 0 && p.y() >= 0 && p.x() < size.width() && p.y() < size.height()) {
        readouts.setCursor(QPointF(std::floor(p.x()), std::floor(p.y())));
        readouts.setHoverColor(m_model.colorAt(p.x(), p.y()));
    } else {
        readouts.setCursor(std::nullopt);
        readouts.setHoverColor(std::nullopt);
    }
}

std::optional<std::pair<Annotation, int>> CanvasInput::handleAt(const QPointF& view) const
{
    if (m_model.selection().size() != 1)
        return std::nullopt;
    const QUuid id = *m_model.selection().begin();
    if (m_host.editingID() == id)
        return std::nullopt;
    for (const Annotation& a : m_model.document()->annotations()) {
        if (a.id != id)
            continue;
        const QList<QPointF> handles = a.handles();
        for (int i = 0; i < handles.size(); ++i) {
            // The handle is converted to view points before measuring, so its reach on screen is
            // the same at any zoom.
            const QPointF d = viewport.imageToView(handles[i]) - view;
            if (std::hypot(d.x(), d.y()) <= 7)
                return std::pair { a, i };
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// The order of the checks is their priority: spaceDown beats zDown, both beat a handle under the
// pointer, and a handle beats the tool's own cursor.
Qt::CursorShape CanvasInput::cursorShape() const
{
    if (spaceDown)
        return op.is(DragOp::Kind::pan) ? Qt::ClosedHandCursor : Qt::OpenHandCursor;
    if (zDown)
        return Qt::CrossCursor;
    if (lastMouse && handleAt(*lastMouse))
        return Qt::PointingHandCursor;
    const EditorTool tool = m_model.tool();
    if (tool == EditorTool::select && lastMouse && hitAt(viewport.viewToImage(*lastMouse)))
        return Qt::OpenHandCursor;
    if (tool == EditorTool::select)
        return Qt::ArrowCursor;
    if (tool == EditorTool::text)
        return Qt::IBeamCursor;
    return Qt::CrossCursor;
}

void CanvasInput::updateCursor()
{
    m_host.setCursorShape(cursorShape());
}

// Walks the list backwards, so that among overlapping annotations the one latest in the list is
// found. The tolerance of 6 view points is turned into image pixels to match the point being
// tested.
std::optional<Annotation> CanvasInput::hitAt(const QPointF& image) const
{
    const QList<Annotation>& all = m_model.document()->annotations();
    const double tolerance = viewport.pointsToPixels(6);
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->hitTest(image, tolerance))
            return *it;
    }
    return std::nullopt;
}

// The lens goes to the right of the box if it fits there, else to the left. A box 100 by 60 with
// its right edge at 150, param 2 and scale 1 gives r = 100 and gap = 16, so the centre is at x =
// 266 if the image is at least 366 wide. Otherwise x is left − 116, but no less than r, which
// keeps the lens from crossing the left edge.
QPointF CanvasInput::magnifierLensCenter(const Annotation& a) const
{
    const QRectF box = a.rect.normalized();
    const double r = std::max(box.width(), box.height()) * 0.5 * std::max(1.0, a.param);
    const double gap = 16 * m_model.document()->shot()->scale;
    if (imageSize().width() < box.right() + gap + 2 * r)
        return QPointF(std::max(box.left() - gap - r, r), box.center().y());
    return QPointF(box.right() + gap + r, box.center().y());
}

QSet<QUuid> CanvasInput::liveIDs() const
{
    QSet<QUuid> ids;
    if (op.is(DragOp::Kind::handle)) {
        for (const Annotation& a : op.originals)
            ids.insert(a.id);
    } else if (op.is(DragOp::Kind::move)) {
        for (const Annotation& a : op.originals)
            ids.insert(a.id);
        ids.unite(m_model.selection());
    }
    if (const auto editing = m_host.editingID())
        ids.insert(*editing);
    return ids;
}

QSet<QUuid> CanvasInput::liveEffectIDs() const
{
    // The draft is not in the document until finishDraft adds it, so it is counted separately from
    // the originals of a drag.
    QSet<QUuid> ids;
    if (draft && isEffect(draft->kind))
        ids.insert(draft->id);
    if (op.is(DragOp::Kind::handle) || op.is(DragOp::Kind::move)) {
        for (const Annotation& a : op.originals) {
            if (isEffect(a.kind))
                ids.insert(a.id);
        }
    }
    return ids;
}

QList<QRectF> CanvasInput::guideRects() const
{
    QList<QRectF> rects;
    // A guide can have no width or no height, so its rectangle is padded by 4 view points to cover
    // the drawn line.
    for (const auto& [a, b] : guides)
        rects.append(viewport.imageRectToView(QRectF(a, b).normalized()).adjusted(-4, -4, 4, 4));
    return rects;
}

QPointF CanvasInput::clampIntoImage(const QPointF& p) const
{
    const QSizeF size = imageSize();
    // Unlike the readout test, this allows the far edges themselves, so a region can reach the
    // full width and height.
    return QPointF(std::clamp(p.x(), 0.0, size.width()), std::clamp(p.y(), 0.0, size.height()));
}

void CanvasInput::setRegion(const std::optional<QRectF>& region)
{
    m_model.setRegion(region);
}

void CanvasInput::setSelection(const QSet<QUuid>& selection)
{
    m_model.setSelection(selection);
}

void CanvasInput::otherPress(const CanvasPointer& event)
{
    op = DragOp {};
    op.kind = DragOp::Kind::pan;
    // The pan case of dragStep works from this starting point and offset, not from the previous
    // step.
    op.start = event.view;
    op.offset = viewport.offset;
    updateCursor();
}

void CanvasInput::otherRelease()
{
    op = DragOp {};
    updateCursor();
}

void CanvasInput::moved(const QPointF& view)
{
    syncZoomFromModel();
    lastMouse = view;
    pointerInside = true;
    updateReadouts(view);
    updateCursor();
}

void CanvasInput::exited()
{
    // lastMouse is kept; pointerInside alone stops finishViewportChange from filling the readouts
    // again while the pointer is away.
    pointerInside = false;
    m_model.readouts().setCursor(std::nullopt);
    m_model.readouts().setHoverColor(std::nullopt);
}

void CanvasInput::scroll(
    const QPointF& delta, bool precise, Qt::KeyboardModifiers modifiers, const QPointF& view)
{
    syncZoomFromModel();
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) {
        // The factor follows the unit of the delta: 10 points of precise scrolling and 1 line of a
        // wheel both multiply the zoom by 1.1.
        const double k = precise ? 0.01 : 0.1;
        setZoom(view, m_model.zoom() * (1 + delta.y() * k));
        return;
    }
    const double f = precise ? 1 : 8;
    // Panning counts as the user's own view too, so a later resize does not fit the image again.
    userZoomed = true;
    viewport.offset.rx() += delta.x() * f;
    viewport.alignOffsetToPixels();
    viewport.offset.ry() += delta.y() * f;
    viewport.alignOffsetToPixels();
    viewport.clampOffset();
    m_host.viewportChanged();
}

void CanvasInput::magnify(double magnification, const QPointF& view)
{
    syncZoomFromModel();
    // A magnification of 0.25 takes a zoom of 2 to 2.5, anchored at the pointer.
    setZoom(view, m_model.zoom() * (1 + magnification));
}
