/*
 * Turns the steps of a pointer drag into changes to the document, the region, the selection or the
 * view, and finishes them on release. The kind in op picks the branch; moves and handle drags are
 * recomputed from the originals in op, shown live and committed against op.before at release.
 * Areas to redraw are collected in two lists, E in image pixels and G in view points. A shape
 * being drawn lives in draft, outside the document, until finishDraft adds it. endDrag clears the
 * shared drag state, so whatever release needs from it is read first.
 */
#include "KivEditor/CanvasView/CanvasInput.h"

#include "KivEditor/AnnotationPaths.h"
#include "KivEditor/AnnotationRenderer.h"
#include "KivEditor/CanvasView/CanvasSnapping.h"
#include "KivEditor/EditorModel.h"

#include <algorithm>
#include <cmath>

namespace CanvasInputDragLocal {

constexpr double pi = 3.14159265358979323846;

// `from` + the length of (to − from) along its direction rounded to a multiple of 45°.
QPointF constrained45(const QPointF& from, const QPointF& to)
{
    // With `from` at (0, 0) and `to` at (10, 3) the length is about 10.44 and the angle about 17°,
    // which rounds to 0°, so the result is (10.44, 0).
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    const double step = pi / 4;
    const double angle = std::round(std::atan2(d.y(), d.x()) / step) * step;
    return from + QPointF(std::cos(angle), std::sin(angle)) * length;
}

// Gives a rectangle with no negative sides whichever way the drag went.
QRectF spanned(const QPointF& a, const QPointF& b)
{
    return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
        QSizeF(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())));
}

QRectF integral(const QRectF& r)
{
    const double left = std::floor(r.left()), top = std::floor(r.top());
    return QRectF(QPointF(left, top), QPointF(std::ceil(r.right()), std::ceil(r.bottom())));
}

// Closed overlap, so that a straight line's frame (no height or no width) still meets a band.
bool meets(const QRectF& a, const QRectF& b)
{
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}

} // namespace CanvasInputDragLocal

void CanvasInput::dragStep(const CanvasPointer& event)
{
    using namespace CanvasInputDragLocal;
    // The conversion to image coordinates below depends on the current zoom and scale, so the sync
    // comes first.
    syncZoomFromModel();
    const QPointF v = event.view;
    lastMouse = v;
    pointerInside = true;
    updateReadouts(v);
    const QPointF p = viewport.viewToImage(v);
    const bool shift = event.modifiers & Qt::ShiftModifier;
    QList<QRectF> E, G;
    switch (op.kind) {
    case DragOp::Kind::none:
        return;
    case DragOp::Kind::pan:
        // The offset is worked out from the one stored at the press, so rounding and clamping in
        // earlier steps do not add up.
        viewport.offset = op.offset + (v - op.start);
        viewport.alignOffsetToPixels();
        userZoomed = true;
        viewport.clampOffset();
        m_host.viewportChanged();
        return;
    case DragOp::Kind::create:
        dragCreate(p, shift, E, G);
        break;
    case DragOp::Kind::move:
        dragMove(p, event.modifiers, E, G);
        break;
    case DragOp::Kind::handle:
        dragHandle(p, shift, E, G);
        break;
    case DragOp::Kind::rubber: {
        // Both the band of the last step and the new one are redrawn, otherwise the old outline
        // would stay on screen.
        if (rubber)
            G.append(*rubber);
        rubber = spanned(op.start, v);
        G.append(*rubber);
        const QRectF band = viewport.viewRectToImage(*rubber);
        // Starting from op.base at each step lets an annotation drop out of the selection again
        // when the band shrinks away from it.
        QSet<QUuid> selection = op.base;
        for (const Annotation& a : m_model.document()->annotations()) {
            if (CanvasInputDragLocal::meets(band, a.frame()))
                selection.insert(a.id);
        }
        setSelection(selection);
        break;
    }
    case DragOp::Kind::region: {
        const QPointF c = clampIntoImage(p);
        QRectF r = spanned(op.start, c);
        if (shift) {
            // The shorter side is used, so the square stays within the dragged span and thus
            // within the image.
            const double side = std::min(r.width(), r.height());
            r.setSize(QSizeF(side, side));
        }
        setRegion(r);
        break;
    }
    case DragOp::Kind::regionHandle:
        setRegion(resizeRect(op.index, shift, op.original, clampIntoImage(p)));
        break;
    case DragOp::Kind::regionMove: {
        // The region keeps its size and is pushed back inside the image, then rounded outwards. A
        // width of 20 at x = 10.3 becomes 10 to 31; the next step starts from op.original again,
        // so this growth does not build up.
        const QRectF r = op.original.translated(p - op.start);
        const QSizeF size = imageSize();
        const double x = std::min(std::max(r.x(), 0.0), size.width() - r.width());
        const double y = std::min(std::max(r.y(), 0.0), size.height() - r.height());
        setRegion(integral(QRectF(x, y, r.width(), r.height())));
        break;
    }
    // A zoom box only draws its band during the drag; the zoom itself happens in release.
    case DragOp::Kind::zoomBox:
        if (rubber)
            G.append(*rubber);
        rubber = spanned(op.start, v);
        G.append(*rubber);
        break;
    }
    m_host.invalidateRects(E, G);
}

void CanvasInput::dragCreate(const QPointF& p, bool shift, QList<QRectF>& E, QList<QRectF>& G)
{
    using namespace CanvasInputDragLocal;
    if (!draft)
        return;
    Annotation& d = *draft;
    // The bounds before the change are collected here and those after it at the end, so the old
    // drawing is erased as well.
    E.append(d.bounds());
    const QPointF s = op.start;
    switch (d.kind) {
    case AnnotationKind::arrow:
    case AnnotationKind::line:
    case AnnotationKind::measure:
        if (d.points.size() < 2)
            d.points = { s, s };
        d.points[1] = shift ? constrained45(s, p) : p;
        break;
    case AnnotationKind::pen:
    case AnnotationKind::highlighter:
        extendStroke(p, shift, E);
        break;
    case AnnotationKind::magnifier: {
        QRectF r = spanned(s, p);
        if (shift) {
            const double side = std::max(r.width(), r.height());
            r.setSize(QSizeF(side, side));
        }
        d.rect = r;
        d.points = { magnifierLensCenter(d) };
        break;
    }
    default: {
        QRectF r = spanned(s, p);
        if (shift) {
            // The longer side sets the square, and its corner stays at the press point: from (100,
            // 100) to (70, 80) the side is 30 and the square covers (70, 70) to (100, 100).
            const double side = std::max(r.width(), r.height());
            const double x = s.x() > p.x() ? s.x() - side : s.x();
            const double y = s.y() > p.y() ? s.y() - side : s.y();
            r = QRectF(x, y, side, side);
        }
        d.rect = r;
        break;
    }
    }
    m_model.updateActiveBoxText(d.frame());
    // A spotlight has the whole image redrawn, not just its own bounds.
    if (d.kind == AnnotationKind::spotlight)
        G.append(viewport.imageRectInView());
    else
        E.append(d.bounds());
}

void CanvasInput::dragMove(
    const QPointF& p, Qt::KeyboardModifiers modifiers, QList<QRectF>& E, QList<QRectF>& G)
{
    const auto& doc = m_model.document();
    QSet<QUuid> ids;
    bool spotlight = false;
    for (const Annotation& o : op.originals) {
        ids.insert(o.id);
        spotlight = spotlight || o.kind == AnnotationKind::spotlight;
    }
    QList<Annotation> all = doc->annotations();
    for (const Annotation& a : all) {
        if (ids.contains(a.id))
            E.append(a.bounds());
    }
    // The old guides must be collected before snapping replaces them below.
    G.append(guideRects());
    QPointF delta = p - op.start;
    // Snapping works on the originals and the whole distance from the press, with a reach of 6
    // view points at any zoom. Holding Ctrl turns it off for this step.
    if (m_model.snap() && !(modifiers & Qt::ControlModifier)) {
        const auto snapped
            = CanvasSnapping::snapMove(op.originals, delta, all, imageSize(), viewport.pointsToPixels(6));
        delta = snapped.delta;
        guides = snapped.guides;
    } else {
        guides.clear();
    }
    op.delta = delta;
    for (Annotation& a : all) {
        for (const Annotation& o : op.originals) {
            if (o.id == a.id) {
                // Each step restarts from the original and applies the full delta, so earlier
                // snaps leave no trace and an annotation can come loose from a guide.
                a = o;
                a.move(delta.x(), delta.y());
                E.append(a.bounds());
                break;
            }
        }
    }
    doc->setAnnotationsLive(all);
    G.append(guideRects());
    if (spotlight)
        G.append(viewport.imageRectInView());
}

void CanvasInput::dragHandle(const QPointF& p, bool shift, QList<QRectF>& E, QList<QRectF>& G)
{
    if (op.originals.isEmpty())
        return;
    const Annotation& original = op.originals.first();
    const auto& doc = m_model.document();
    QList<Annotation> all = doc->annotations();
    for (Annotation& a : all) {
        if (a.id != original.id)
            continue;
        E.append(a.bounds());
        // The handle is moved on the original, not on the result of the last step, so repeated
        // steps do not pile up.
        Annotation moved = original.movingHandle(op.index, shift, p);
        // A text's box takes the size that its text measures, so only the top left corner of the
        // dragged rectangle is kept.
        if (moved.kind == AnnotationKind::text)
            moved.rect = QRectF(moved.rect.topLeft(), AnnotationRenderer::textSize(moved));
        a = moved;
        E.append(a.bounds());
        if (a.kind == AnnotationKind::spotlight)
            G.append(viewport.imageRectInView());
        doc->setAnnotationsLive(all);
        return;
    }
}

void CanvasInput::release(const CanvasPointer& event)
{
    syncZoomFromModel();
    const QPointF v = event.view;
    QList<QRectF> G;
    if (rubber)
        G.append(*rubber);
    G.append(guideRects());
    std::optional<QRectF> b;
    // finishDraft empties the draft, so its bounds are saved now for the redraw in endDrag.
    if (draft)
        b = draft->bounds();
    const auto& doc = m_model.document();
    switch (op.kind) {
    case DragOp::Kind::create:
        finishDraft();
        break;
    case DragOp::Kind::move:
        if (op.before)
            doc->commit(*op.before);
        break;
    case DragOp::Kind::handle:
        if (op.before)
            doc->commit(*op.before);
        doc->renumberCounters();
        break;
    case DragOp::Kind::region:
    case DragOp::Kind::regionHandle:
    case DragOp::Kind::regionMove:
        // A region under 2 pixels on either side is dropped, which makes a plain click clear it.
        if (const auto region = m_model.region(); region && (region->width() < 2 || region->height() < 2))
            setRegion(std::nullopt);
        break;
    case DragOp::Kind::zoomBox: {
        const QPointF d = v - op.start;
        // A movement under 4 view points counts as a click: it doubles the zoom at the pointer, or
        // halves it with Alt.
        if (std::hypot(d.x(), d.y()) < 4) {
            const double factor = (event.modifiers & Qt::AltModifier) ? 0.5 : 2;
            endDrag(b, G);
            setZoom(v, m_model.zoom() * factor);
            return;
        }
        // The box is worked out before endDrag, which resets op.start, and before the fit changes
        // the viewport that converts it.
        const QRectF box = viewport.viewRectToImage(CanvasInputDragLocal::spanned(op.start, v));
        endDrag(b, G);
        fitRect(box, std::nullopt, 16);
        userZoomed = true;
        return;
    }
    default:
        break;
    }
    endDrag(b, G);
}

void CanvasInput::endDrag(const std::optional<QRectF>& draftBounds, const QList<QRectF>& viewRects)
{
    // op is reset before updateCursor is called, because cursorShape looks at the drag kind.
    op = DragOp {};
    rubber.reset();
    guides.clear();
    QList<QRectF> E;
    if (draftBounds)
        E.append(*draftBounds);
    m_host.invalidateRects(E, viewRects);
    m_model.updateActiveBoxText(std::nullopt);
    updateCursor();
}

// The draft must exist. Points closer than 0.75 view points to the last one are skipped, so slow
// movement does not fill the stroke with needless points.
void CanvasInput::extendStroke(const QPointF& p, bool shift, QList<QRectF>& E)
{
    using namespace CanvasInputDragLocal;
    const QPointF last = draft->points.isEmpty() ? op.start : draft->points.last();
    const QPointF step = p - last;
    const bool far
        = draft->points.isEmpty() || std::hypot(step.x(), step.y()) >= viewport.pointsToPixels(0.75);
    if (shift) {
        // A straight line of two points.
        if (far)
            draft->points.append(p);
        // With Shift held the stroke collapses to its first point and the constrained end, so
        // points drawn freehand before are dropped.
        if (draft->points.size() >= 2)
            draft->points = { draft->points.first(), constrained45(draft->points.first(), p) };
        return;
    }
    if (!far)
        return;
    const qsizetype held = DocumentBounds::Measure::of(m_model.document()->annotations()).points;
    // The draft is not in the document yet, so its points are added to the document's own count.
    if (held + draft->points.size() >= DocumentBounds::maxPoints) {
        if (!op.full)
            EditorDocument::reportBound(DocumentBounds::Limit::points);
        op.full = true;
        return;
    }
    if (draft->points.size() >= DocumentBounds::maxStrokePoints) {
        // The next stroke takes the same style under a new id and starts at the last point of the
        // finished one, so the two join. Adding the finished stroke may grow the canvas and move
        // the coordinates; the join, op.start and the new pointer position are all moved by that
        // shift.
        Annotation next = *draft;
        next.id = QUuid::createUuid();
        E.append(draft->bounds());
        const QPointF shifted = finishDraft();
        next.points = { last + shifted };
        op.start += shifted;
        draft = next;
        const QPointF moved = p + shifted;
        draft->points.append(moved);
        return;
    }
    draft->points.append(p);
}

// A null point is returned when nothing was added or the canvas did not move. The draft is taken
// out first, so it is gone even when the shape is too small to keep.
QPointF CanvasInput::finishDraft()
{
    if (!draft)
        return {};
    Annotation a = *draft;
    draft.reset();
    // Minimum sizes are set on screen: a box needs more than 3 view points on both sides, a line
    // more than 6 in length.
    const double m = viewport.pointsToPixels(3);
    const QRectF r = a.rect.normalized();
    const bool bigEnough = r.width() > m && r.height() > m;
    bool alongText = false;
    switch (a.kind) {
    case AnnotationKind::arrow:
    case AnnotationKind::line:
    case AnnotationKind::measure: {
        const QPointF d = a.p1() - a.p0();
        if (!(std::hypot(d.x(), d.y()) > 2 * m))
            return {};
        break;
    }
    case AnnotationKind::pen:
    case AnnotationKind::highlighter:
        // A click leaves a single point; a second one half a pixel away gives the stroke some
        // length to draw.
        if (a.points.size() == 1)
            a.points.append(a.points.first() + QPointF(0.5, 0.5));
        if (a.kind == AnnotationKind::highlighter) {
            if (const auto lines = m_model.recognizeText())
                alongText = CanvasSnapping::snapHighlighterToText(a, *lines);
        }
        break;
    case AnnotationKind::textMask:
        // The draft only marks the area; maskTextInRect builds, applies and commits the masks
        // itself, so the draft is not added.
        if (bigEnough)
            maskTextInRect(r);
        return {};
    case AnnotationKind::magnifier:
        if (!bigEnough)
            return {};
        a.points = { magnifierLensCenter(a) };
        break;
    default:
        if (!bigEnough)
            return {};
        break;
    }
    bool grow = false;
    // A band along a recognised line lies on the image, and its square ends add nothing past the
    // line's ends; its bounds, padded as for a round-capped stroke as wide as the line is tall,
    // would reach past a line that starts at an edge and add a white strip beside the shot.
    if (!isEffect(a.kind) && a.kind != AnnotationKind::spotlight && a.kind != AnnotationKind::magnifier
        && !alongText) {
        // An overhang of up to 4 pixels past the image edge does not grow the canvas.
        const QRectF image = QRectF(QPointF(0, 0), imageSize()).adjusted(-4, -4, 4, 4);
        grow = !image.contains(a.bounds());
    }
    const QPointF shift = m_model.document()->addGrowingCanvas(a, grow);
    syncZoomFromModel();
    if (!shift.isNull()) {
        // Growth at the left or top moves the existing picture within the image, so the offset
        // moves back by the same distance and the picture stays still on screen: a shift of 20
        // pixels at k = 0.5 takes 10 points off the offset.
        viewport.offset -= shift * viewport.k();
        viewport.alignOffsetToPixels();
        m_host.viewportChanged();
    }
    setSelection({ a.id });
    return shift;
}
