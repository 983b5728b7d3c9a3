/*
 * Decides what a pointer press starts. press() tests the held keys, the crop tool, colour picking,
 * handles and hit annotations in a fixed order, and the first match wins. A branch that starts a
 * drag fills a fresh op; its start is in view coordinates for pan, zoom box and rubber band, and
 * in image coordinates for the others that set one. Moves and handle drags also keep the document
 * state and dirty flag from before the drag, which handleEscape uses to roll back. A shape being
 * drawn lives in draft, outside the document.
 */
#include "KivEditor/CanvasView/CanvasInput.h"

#include "KivEditor/AnnotationPaths.h"
#include "KivEditor/EditorModel.h"
#include "KivKit/UI/Theme.h"

#include <cmath>

void CanvasInput::press(const CanvasPointer& event)
{
    syncZoomFromModel();
    const QPointF v = event.view;
    // A press outside the open text editor ends the editing and then goes on as an ordinary press.
    if (m_host.editingID() && !m_host.textEditorContains(v))
        m_host.endTextEditing();
    m_host.takeFocus();
    lastMouse = v;
    pointerInside = true;
    updateReadouts(v);
    const QPointF p = viewport.viewToImage(v);
    const auto mods = event.modifiers;
    // Held keys come before the tools, so panning and zooming work with each of them; Space wins
    // if Z is down too.
    if (spaceDown) {
        op = DragOp {};
        op.kind = DragOp::Kind::pan;
        op.start = v;
        op.offset = viewport.offset;
        updateCursor();
        return;
    }
    if (zDown) {
        op = DragOp {};
        op.kind = DragOp::Kind::zoomBox;
        op.start = v;
        return;
    }
    const EditorTool tool = m_model.tool();
    if (tool == EditorTool::crop) {
        pressCrop(event, p);
        return;
    }
    // Tools that draw an annotation kind ignore Ctrl here and go on to their normal press.
    if ((mods & Qt::ControlModifier) && !EditorTools::kind(tool)) {
        pickSameColourRegion(p);
        return;
    }
    if (tool == EditorTool::color) {
        copyColorAt(p, mods & Qt::ShiftModifier);
        return;
    }
    // Handles are tried before bodies, so where a handle lies over another annotation the press
    // resizes instead of selecting.
    if (const auto handle = handleAt(v)) {
        op = DragOp {};
        op.kind = DragOp::Kind::handle;
        op.index = handle->second;
        op.originals = { handle->first };
        op.before = m_model.document()->currentState();
        op.wasDirty = m_model.document()->isDirty();
        return;
    }
    const std::optional<Annotation> hit = hitAt(p);
    // A drawing tool grabs an annotation that belongs to the same tool and draws over others: with
    // the arrow tool, a press on text starts a new arrow. The counter tool goes to pressCreate
    // even on a hit, because that method moves existing counters itself.
    if (tool != EditorTool::select
        && (!hit || EditorTools::fromKind(hit->kind) != tool || tool == EditorTool::counter)) {
        pressCreate(hit, p);
    } else if (hit) {
        pressHit(event, *hit, p);
    } else {
        pressRubber(event);
    }
}

void CanvasInput::pressCrop(const CanvasPointer& event, const QPointF& p)
{
    if (const auto region = m_model.region()) {
        const QRectF r = viewport.imageRectToView(*region);
        const QList<QPointF> handles = rectHandles(r);
        for (int i = 0; i < handles.size(); ++i) {
            // Measured in view coordinates, so the reach of 7 stays the same on screen at each
            // zoom. Handles are tested before the inside of the region, which their circles partly
            // cover.
            const QPointF d = handles[i] - event.view;
            if (std::hypot(d.x(), d.y()) <= 7) {
                op = DragOp {};
                op.kind = DragOp::Kind::regionHandle;
                op.index = i;
                op.original = *region;
                return;
            }
        }
        if (r.contains(event.view)) {
            if (event.clickCount == 2) {
                applyCrop();
            } else {
                op = DragOp {};
                op.kind = DragOp::Kind::regionMove;
                op.start = p;
                op.original = *region;
            }
            return;
        }
    }
    // A press outside the region starts a new one. The start is clamped, so a drag may begin
    // beside the image.
    op = DragOp {};
    op.kind = DragOp::Kind::region;
    op.start = clampIntoImage(p);
    setRegion(std::nullopt);
}

void CanvasInput::pressHit(const CanvasPointer& event, const Annotation& hit, const QPointF& p)
{
    if (hit.kind == AnnotationKind::text && event.clickCount == 2) {
        m_host.beginTextEditing(hit.id, std::nullopt);
        return;
    }
    QSet<QUuid> selection = m_model.selection();
    // Shift toggles the hit annotation. Without Shift, a press on one that is already selected
    // keeps the selection, so a group can be dragged by any member.
    if (event.modifiers & Qt::ShiftModifier) {
        if (selection.contains(hit.id))
            selection.remove(hit.id);
        else
            selection.insert(hit.id);
        setSelection(selection);
    } else if (!selection.contains(hit.id)) {
        setSelection({ hit.id });
    }
    op = DragOp {};
    // Must be taken before the duplication below, so that cancelling the drag removes the copies
    // as well.
    op.before = m_model.document()->currentState();
    op.wasDirty = m_model.document()->isDirty();
    if (event.modifiers & Qt::AltModifier)
        duplicateSelectionLive();
    op.kind = DragOp::Kind::move;
    op.start = p;
    // Read after the duplication, which selects the copies: an Alt drag then moves those and
    // leaves the source annotations in place.
    op.originals = m_model.selectedAnnotations();
}

void CanvasInput::pressRubber(const CanvasPointer& event)
{
    setRegion(std::nullopt);
    const bool shift = event.modifiers & Qt::ShiftModifier;
    op = DragOp {};
    op.kind = DragOp::Kind::rubber;
    op.start = event.view;
    // With Shift the band starts from the current selection, otherwise from nothing.
    op.base = shift ? m_model.selection() : QSet<QUuid> {};
    if (!shift)
        setSelection({});
}

void CanvasInput::pressCreate(const std::optional<Annotation>& hit, const QPointF& p)
{
    setSelection({});
    const EditorTool tool = m_model.tool();
    const auto& doc = m_model.document();
    if (tool == EditorTool::counter) {
        if (hit && hit->kind == AnnotationKind::counter) {
            setSelection({ hit->id });
            op = DragOp {};
            op.kind = DragOp::Kind::move;
            op.start = p;
            op.before = doc->currentState();
            op.wasDirty = doc->isDirty();
            op.originals = { *hit };
            return;
        }
        Annotation a = m_model.newAnnotation(AnnotationKind::counter, EditorTool::counter);
        // Width 4 at scale 2 gives (4 * 3.5 + 14) * 2 = 56 pixels, centred on the press.
        const double side = (m_model.style(EditorTool::counter).width * 3.5 + 14) * doc->shot()->scale;
        a.rect = QRectF(p.x() - side / 2, p.y() - side / 2, side, side);
        a.number = doc->nextCounterNumber();
        doc->add(a);
        setSelection({ a.id });
        return;
    }
    if (tool == EditorTool::text) {
        m_host.createTextAnnotation(p);
        return;
    }
    const auto kind = EditorTools::kind(tool);
    if (!kind)
        return;
    // A full document takes no new drawing: said at the press, not after the drag.
    const DocumentBounds::Measure held = DocumentBounds::Measure::of(doc->annotations());
    const bool stroke = *kind == AnnotationKind::pen || *kind == AnnotationKind::highlighter;
    if (held.annotations >= DocumentBounds::maxAnnotations) {
        EditorDocument::reportBound(DocumentBounds::Limit::annotations);
        return;
    }
    // A stroke needs two points to be a line, so it is refused when there is room for only one
    // more.
    if (stroke && held.points + 2 > DocumentBounds::maxPoints) {
        EditorDocument::reportBound(DocumentBounds::Limit::points);
        return;
    }
    Annotation d = m_model.newAnnotation(*kind, tool);
    // Two-ended kinds begin with both ends at the press, strokes with their first point, and boxes
    // empty. The magnifier also keeps the press position as a point beside its rect.
    switch (*kind) {
    case AnnotationKind::arrow:
    case AnnotationKind::line:
    case AnnotationKind::measure:
        d.points = { p, p };
        break;
    case AnnotationKind::pen:
    case AnnotationKind::highlighter:
        d.points = { p };
        break;
    case AnnotationKind::magnifier:
        d.rect = QRectF(p, QSizeF(0, 0));
        d.points = { p };
        break;
    default:
        d.rect = QRectF(p, QSizeF(0, 0));
        break;
    }
    // The draft shows as blue at a quarter of full opacity instead of the colour it was created
    // with.
    if (*kind == AnnotationKind::textMask) {
        QColor preview = Theme::nsBlue();
        preview.setAlphaF(0.25f);
        d.color = RGBA::fromColor(preview);
    }
    draft = d;
    op = DragOp {};
    op.kind = DragOp::Kind::create;
    op.start = p;
    m_model.updateActiveBoxText(d.frame());
}

// Puts copies with new ids at the end of the list and selects them. This is a live change, so the
// caller must already hold the state to return to.
void CanvasInput::duplicateSelectionLive()
{
    const auto& doc = m_model.document();
    QList<Annotation> all = doc->annotations();
    QSet<QUuid> copies;
    // Walks the document's list, not "all", which grows inside the loop.
    for (const Annotation& a : doc->annotations()) {
        if (!m_model.selection().contains(a.id))
            continue;
        Annotation copy = a;
        copy.id = QUuid::createUuid();
        copies.insert(copy.id);
        all.append(copy);
    }
    if (copies.isEmpty())
        return;
    doc->setAnnotationsLive(all);
    setSelection(copies);
}
