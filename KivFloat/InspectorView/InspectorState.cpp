/*
 * Turns pointer and mouse input over one frozen image into live marks, kept marks, a selection and
 * guides. View points are scaled by sx into image pixels, and the live marks are rebuilt from the
 * pointer, the axis and Shift whenever these change. A left press sets the drag state, moves
 * advance it, and the release settles the result and resets it, so the three handlers must run in
 * that order. The button handlers answer with an Effect and leave the screen, settings and session
 * to the caller.
 */
#include "KivFloat/InspectorView/InspectorState.h"

#include "KivFloat/ColorMath.h"
#include "KivFloat/EdgeFinder.h"

#include <algorithm>
#include <cmath>

InspectorState::InspectorState(const QImage& frozen, const QSizeF& size)
    : InspectorState(frozen, size, PixelBuffer::fromImage(frozen))
{ }

// The scale comes from the widths alone and serves both axes: 2880 pixels over 1440 points give 2.
// A view without width falls back to 2 instead of dividing by zero.
InspectorState::InspectorState(const QImage& frozen, const QSizeF& size, std::optional<PixelBuffer> copy)
    : image(frozen)
    , buffer(std::move(copy))
    , sx(size.width() > 0 ? frozen.width() / size.width() : 2.0)
    , viewSize(size)
{ }

// Floors, then clamps to the last pixel: with sx 2 and an image 2880 wide, x 719.9 gives 1439, and
// the right edge 1440 gives 2879, not 2880. The inner max keeps the upper bound at 0 for an empty
// image, since std::clamp needs bounds in order.
QPoint InspectorState::pixel(const QPointF& point) const
{
    const int x = int(std::floor(point.x() * sx));
    const int y = int(std::floor(point.y() * sx));
    return { std::clamp(x, 0, std::max(image.width() - 1, 0)), std::clamp(y, 0, std::max(image.height() - 1, 0)) };
}

bool InspectorState::updatePointer(const QPointF& point, bool shift)
{
    if (!QRectF(QPointF(0, 0), viewSize).contains(point)) {
        clearPointer();
        return false;
    }
    pointer = point;
    updateLive(shift);
    return true;
}

bool InspectorState::clearPointer()
{
    if (!pointer)
        return false;
    pointer.reset();
    live.clear();
    return true;
}

void InspectorState::updateLive(bool shift)
{
    live.clear();
    // A pending press keeps its live marks, because mouseUp turns them into kept marks if the
    // pointer barely moves. Area and guide drags show none.
    if (!pointer || !buffer || drag.kind == Drag::Kind::area || drag.kind == Drag::Kind::guide)
        return;
    const QPoint at = pixel(*pointer);
    if (shift) {
        // The pixel is key enough, as the buffer and both limits are constant. A search that found
        // nothing is stored too, so it isn't repeated while the pointer stays on that pixel.
        if (!outerCache || outerCache->x != at.x() || outerCache->y != at.y())
            outerCache = OuterCache { at.x(), at.y(), EdgeFinder::outerRect(*buffer, at.x(), at.y(), tolerance, maxBorder) };
        if (outerCache->rect) {
            live << MeasureMark::ofBox(QRectF(*outerCache->rect), true);
            return;
        }
    }
    if (axis != MeasureAxis::vertical) {
        const EdgeFinder::Span run = EdgeFinder::span(*buffer, at.x(), at.y(), false, tolerance);
        live << MeasureMark::ofSpan({ false, run.lo, run.hi, at.y() });
        if (axis == MeasureAxis::horizontal)
            return;
    }
    const EdgeFinder::Span run = EdgeFinder::span(*buffer, at.x(), at.y(), true, tolerance);
    live << MeasureMark::ofSpan({ true, run.lo, run.hi, at.x() });
}

// Targets are tried in order: exit hint, label pills, guides, then the image. A press on an upper
// target therefore never starts a measurement beneath it.
InspectorState::Effect InspectorState::mouseDown(const QPointF& p, bool command)
{
    Effect effect;
    if (exitHit.contains(p)) {
        effect.stop = true;
        return effect;
    }
    if (std::any_of(labelHits.cbegin(), labelHits.cend(), [&](const QRectF& hit) { return hit.contains(p); })) {
        effect.flipUnits = true;
        effect.redisplay = true;
        return effect;
    }
    for (int i = 0; i < guides.size(); ++i) {
        const GuideLine& guide = guides.at(i);
        const double along = guide.vertical ? p.x() : p.y();
        // The reach is 4 view points at any scale: with sx 2, a guide at pixel 200 lies at 100 and
        // is caught from 96 to 104. Where guides are close together, the earliest added wins.
        if (std::abs(along - guide.pos / sx) <= 4) {
            drag = { Drag::Kind::guide, {}, i };
            return effect;
        }
    }
    if (!command || !buffer) {
        drag = { Drag::Kind::pending, p * sx, -1 };
        return effect;
    }
    const QPoint at = pixel(p);
    // No rectangle is reported as a region too large, and the earlier selection stays.
    if (const std::optional<QRect> region = EdgeFinder::sameColorRect(*buffer, at.x(), at.y(), tolerance, maxRegionPixels))
        selection = QRectF(*region);
    else
        effect.regionTooLarge = true;
    effect.redisplay = true;
    return effect;
}

InspectorState::Effect InspectorState::mouseDragged(const QPointF& p)
{
    // The upper bound is the full width and height, not the last pixel, so that a selection can
    // reach the image's far edges.
    const QPointF d(std::clamp(p.x() * sx, 0.0, double(image.width())), std::clamp(p.y() * sx, 0.0, double(image.height())));
    switch (drag.kind) {
    case Drag::Kind::pending: {
        const QPointF moved = d - drag.origin;
        // A press becomes an area only beyond 3 view points, more than 6 pixels at sx 2. The event
        // that crosses the limit only changes the kind; the selection follows from the next move.
        if (std::hypot(moved.x(), moved.y()) > 3 * sx) {
            drag.kind = Drag::Kind::area;
            live.clear();
        }
        break;
    }
    case Drag::Kind::area: {
        const QPointF g = drag.origin;
        const QRectF rect(std::min(d.x(), g.x()), std::min(d.y(), g.y()), std::abs(d.x() - g.x()), std::abs(d.y() - g.y()));
        const double left = std::floor(rect.left()), top = std::floor(rect.top());
        // Rounds outwards to whole pixels: from (10.4, 20.6) to (15.2, 24.1) the selection starts
        // at (10, 20) and is 6 wide and 5 high.
        selection = QRectF(left, top, std::ceil(rect.right()) - left, std::ceil(rect.bottom()) - top);
        break;
    }
    case Drag::Kind::guide:
        if (drag.guide >= 0 && drag.guide < guides.size()) {
            GuideLine& guide = guides[drag.guide];
            // Uses the unclamped point, so a guide can follow the pointer out of the view, where
            // mouseUp removes it.
            guide.pos = sx * (guide.vertical ? p.x() : p.y());
        }
        break;
    case Drag::Kind::none:
        break;
    }
    Effect effect;
    effect.redisplay = true;
    return effect;
}

InspectorState::Effect InspectorState::mouseUp(const QPointF& p, bool shift)
{
    switch (drag.kind) {
    case Drag::Kind::area:
        if (selection && (selection->width() < 1 || selection->height() < 1))
            selection.reset();
        break;
    case Drag::Kind::guide:
        // The index is checked again because a key or a right click can remove guides during the
        // drag.
        if (drag.guide >= 0 && drag.guide < guides.size() && !QRectF(QPointF(0, 0), viewSize).contains(p))
            guides.removeAt(drag.guide);
        break;
    case Drag::Kind::pending:
        marks += live;
        break;
    case Drag::Kind::none:
        break;
    }
    // The drag is reset first; updateLive would otherwise still see an area or guide drag and
    // leave the live marks empty.
    drag = {};
    updateLive(shift);
    Effect effect;
    effect.redisplay = true;
    return effect;
}

InspectorState::Effect InspectorState::rightMouseDown()
{
    Effect effect;
    if (marks.isEmpty() && guides.isEmpty() && !selection) {
        effect.stop = true;
        return effect;
    }
    removeLast();
    effect.redisplay = true;
    return effect;
}

// Marks go before guides, whatever the order in which they were added.
void InspectorState::removeLast()
{
    if (!marks.isEmpty())
        marks.removeLast();
    else if (!guides.isEmpty())
        guides.removeLast();
}

void InspectorState::nudge(int dx, int dy, bool command, bool shift)
{
    if (!selection)
        return;
    QRectF next = *selection;
    if (command) {
        // Resizing keeps the top-left corner and at least one pixel: width 1 with dx −1 stays 1.
        // Shift has no effect here.
        next.setWidth(std::max(next.width() + dx, 1.0));
        next.setHeight(std::max(next.height() + dy, 1.0));
    } else {
        const int step = shift ? 10 : 1;
        next.translate(dx * step, dy * step);
    }
    // What crosses the image's edge is cut off; a move that would leave nothing inside is dropped.
    const QRectF clipped = next.intersected(imageRect());
    if (!clipped.isEmpty())
        selection = clipped;
}

void InspectorState::resizeSelection(double by)
{
    if (!selection)
        return;
    // Each side moves by `by`, so −1 takes a width of 3 to 1, while a width of 2 would reach 0 and
    // is kept.
    const QRectF next = selection->adjusted(-by, -by, by, by).intersected(imageRect());
    if (next.width() >= 1 && next.height() >= 1)
        selection = next;
}

std::optional<InspectorState::ColorCopy> InspectorState::pointColor(bool shifted) const
{
    if (!pointer || !buffer)
        return std::nullopt;
    const QPoint at = pixel(*pointer);
    if (!shifted)
        return ColorCopy { buffer->color(at.x(), at.y()), CopyKind::pixel };
    return ColorCopy { ColorMath::textAndBackground(buffer->samples(at.x(), at.y(), 2)).text, CopyKind::text };
}

std::optional<InspectorState::ColorCopy> InspectorState::selectionOrPointColor() const
{
    if (!buffer)
        return std::nullopt;
    if (!selection)
        return pointColor(false);
    // A selection without an average copies nothing; it doesn't fall back to the pointer's pixel.
    if (const std::optional<RGBColor> mean = buffer->average(*selection))
        return ColorCopy { *mean, CopyKind::average };
    return std::nullopt;
}
