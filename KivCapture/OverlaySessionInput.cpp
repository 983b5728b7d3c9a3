// The mouse: drawing, moving and resizing the selection with snapping, picking windows, collecting
// text regions, and what releasing the button decides.
#include "KivCapture/OverlayGeometry.h"
#include "KivCapture/OverlaySession.h"
#include "KivCapture/PixelUtils.h"
#include "KivKit/Settings/AppSettings.h"

#include <cmath>

using OverlayGeometry::pixelRound;

// Turns a press, its drags and the release into a selection or an outcome. mouseDown chooses the
// gesture and records it in drag, mouseDragged applies it to sel, and mouseUp clears it, then ends
// the session, stores a text region in pending or leaves the selection adjustable. Pointer
// positions arrive in global points, while sel is local to the screen selIndex, so each handler
// subtracts that screen's origin first. Creating and resizing go through snapPoint, which also
// sets the label state that the drawing reads.
QPointF OverlaySession::snapPoint(int index, quint64 modifiers, const QPointF& local)
{
    // Cleared ahead of the early return, so an old label does not linger once option is held or
    // snapping is off.
    snapLabelAt.reset();
    if (!AppSettings::shared().snapEdges() || (modifiers & OverlayModifier::option) || !isValidScreen(index))
        return local;
    const ScreenTarget& target = targets[index];
    const QPointF origin = target.cgFrame.topLeft();
    const QPointF g = local + origin;
    // Each axis has its own reach of 6 points, so x may come from one window and y from another.
    // The comparison is strict: an edge exactly 6 away is ignored, and of two equally near edges
    // the first considered wins, which puts windows before the screen.
    double bestDX = 6, bestDY = 6, snapX = g.x(), snapY = g.y();
    bool windowHit = false, screenHit = false;
    const auto consider = [&](double x, double y, bool& hit) {
        if (std::abs(x - g.x()) < bestDX) {
            bestDX = std::abs(x - g.x());
            snapX = x;
            hit = true;
        }
        if (std::abs(y - g.y()) < bestDY) {
            bestDY = std::abs(y - g.y());
            snapY = y;
            hit = true;
        }
    };
    for (const WindowInfo& window : windowsList) {
        if (!OverlayGeometry::contains(window.frame.adjusted(-6, -6, 6, 6), g))
            continue;
        consider(window.frame.left(), window.frame.top(), windowHit);
        consider(window.frame.left() + window.frame.width(), window.frame.top() + window.frame.height(),
            windowHit);
    }
    const QRectF frame = target.cgFrame;
    consider(frame.left(), frame.top(), screenHit);
    consider(frame.left() + frame.width(), frame.top() + frame.height(), screenHit);
    QPointF snapped = QPointF(snapX, snapY) - origin;

    bool contentHit = false;
    // A best distance still at 6 means no window or screen edge was in reach on that axis; only
    // then is the frozen image searched for an edge.
    if (target.frozen && (bestDX >= 6 || bestDY >= 6)) {
        const double f = pixelsPerPoint(index);
        if (bestDX >= 6) {
            if (const auto x
                = PixelUtils::findContentEdge(*target.frozen, true, local.x(), local.y(), 6, f)) {
                snapped.setX(*x);
                contentHit = true;
            }
        }
        if (bestDY >= 6) {
            if (const auto y
                = PixelUtils::findContentEdge(*target.frozen, false, local.x(), local.y(), 6, f)) {
                snapped.setY(*y);
                contentHit = true;
            }
        }
    }
    // A screen edge alone gets no label, and it also suppresses the label of a content edge found
    // on the other axis.
    if (windowHit || (contentHit && !screenHit)) {
        snapLabelAt = snapped;
        snapToWindow = windowHit;
    }
    return pixelRound(snapped, target.scale);
}

void OverlaySession::mouseDown(int clicks, quint64 modifiers, const QPointF& p)
{
    if (ended)
        return;
    trackPointerScreen(p);
    if (windowMode)
        return;
    const int c = pointerIndex;
    if (!isValidScreen(c))
        return;
    // Makes an auto-fit still being computed stale, since applyAutoFit compares this token; its
    // result must not replace what this press begins.
    ++autoFitToken;
    const QPointF local = p - targets[c].cgFrame.topLeft();
    if (adjusting && selIndex == c && sel) {
        if (clicks >= 2 && OverlayGeometry::contains(*sel, local)) {
            finishRegions(modifiers, std::nullopt);
            return;
        }
        bool grabbed = false;
        // Handles are tested before the interior, so a press where the two overlap resizes instead
        // of moving.
        if (const auto handle = OverlayGeometry::handleAt(local, *sel)) {
            drag = Drag { DragKind::resizing, {}, {}, *handle, *sel };
            grabbed = true;
        } else if (OverlayGeometry::contains(*sel, local)) {
            drag = Drag { DragKind::moving, {}, p, 0, {} };
            grabbed = true;
        }
        if (grabbed) {
            invalidate(c, selectionArea(sel, c));
            return;
        }
    }
    adjusting = false;
    selIndex = c;
    const QPointF q = snapPoint(c, modifiers, pixelRound(local, targets[c].scale));
    sel = QRectF(q, QSizeF(0, 0));
    drag = Drag { DragKind::creating, q, {}, 0, {} };
    lastDragGlobal = p;
    chrome.setDragging(true);
    hoverWindow.reset();
    redrawAll();
}

void OverlaySession::mouseDragged(quint64 modifiers, const QPointF& p)
{
    if (ended)
        return;
    // The old state is kept before trackPointerScreen and snapPoint overwrite it, because the end
    // of the method must repaint both where things were and where they are now.
    const std::optional<QRectF> oldSel = sel;
    const std::optional<int> oldIndex = selIndex;
    const std::optional<QPointF> oldLabel = snapLabelAt;
    const bool loupeBefore = loupeVisible();
    const int loupeScreenBefore = pointerIndex;
    const QRectF oldLoupe = loupeBefore ? loupeArea(zoomHeld, pointerIndex, pointerLocal()) : QRectF();

    trackPointerScreen(p);
    if (!selIndex || !isValidScreen(*selIndex))
        return;
    const int c = *selIndex;
    const QSizeF size = screenSize(c);
    QPointF local = p - targets[c].cgFrame.topLeft();
    // The selection stays on the screen where it began: a pointer that has moved on to a
    // neighbouring screen counts as being at this one's edge.
    local.setX(std::clamp(local.x(), 0.0, size.width()));
    local.setY(std::clamp(local.y(), 0.0, size.height()));
    const double scale = targets[c].scale;

    switch (drag.kind) {
    case DragKind::creating: {
        // With space held the anchor travels by the same distance as the pointer, so the rectangle
        // moves instead of growing.
        if (spaceHeld && lastDragGlobal)
            drag.anchor += p - *lastDragGlobal;
        QPointF q = snapPoint(c, modifiers, pixelRound(local, scale));
        if ((modifiers & OverlayModifier::shift) && currentPurpose.isImage()) {
            // The longer side decides the square, and each axis keeps its direction: from anchor
            // (100, 100), a point at (60, 130) gives s = 40 and becomes (60, 140). This runs after
            // snapping, so the shorter side may leave the edge it snapped to.
            const double s = std::max(std::abs(q.x() - drag.anchor.x()), std::abs(q.y() - drag.anchor.y()));
            q = QPointF(drag.anchor.x() + (q.x() >= drag.anchor.x() ? s : -s),
                drag.anchor.y() + (q.y() >= drag.anchor.y() ? s : -s));
        }
        sel = OverlayGeometry::intersect(OverlayGeometry::span(drag.anchor, q), QRectF(QPointF(0, 0), size))
                  .value_or(QRectF(drag.anchor, QSizeF(0, 0)));
        if (currentPurpose.isOCR())
            requestLiveText();
        break;
    }
    case DragKind::moving: {
        if (!sel)
            break;
        const QPointF origin = sel->topLeft() + (p - drag.last);
        // Clamping the origin keeps the size intact: a selection 300 wide on a screen 1000 wide
        // stops at x = 700.
        const double x = std::min(std::max(origin.x(), 0.0), size.width() - sel->width());
        const double y = std::min(std::max(origin.y(), 0.0), size.height() - sel->height());
        sel = pixelRound(QRectF(QPointF(x, y), sel->size()), scale);
        drag.last = p;
        break;
    }
    case DragKind::resizing: {
        const QPointF q = snapPoint(c, modifiers, pixelRound(local, scale));
        const QRectF& start = drag.start;
        const int h = drag.handle;
        // Handles run clockwise from 0 at the top left, so odd numbers move one edge and even ones
        // two. The other edges come from the rectangle at the press, not the current one, so they
        // stay put even when the pointer crosses them.
        const double left = (h == 0 || h == 6 || h == 7) ? q.x() : start.left();
        const double right = (h == 2 || h == 3 || h == 4) ? q.x() : start.left() + start.width();
        const double top = (h == 0 || h == 1 || h == 2) ? q.y() : start.top();
        const double bottom = (h == 4 || h == 5 || h == 6) ? q.y() : start.top() + start.height();
        sel = OverlayGeometry::span(QPointF(left, top), QPointF(right, bottom));
        break;
    }
    case DragKind::none:
        break;
    }
    lastDragGlobal = p;

    invalidateSelection(oldSel, oldIndex, sel, c);
    if (oldLabel && oldIndex)
        invalidate(*oldIndex, OverlayGeometry::snapLabelArea(*oldLabel, screenSize(*oldIndex)));
    if (snapLabelAt)
        invalidate(c, OverlayGeometry::snapLabelArea(*snapLabelAt, size));
    if (loupeBefore)
        invalidate(loupeScreenBefore, oldLoupe);
    if (loupeVisible())
        invalidate(pointerIndex, loupeArea(zoomHeld, pointerIndex, pointerLocal()));
}

void OverlaySession::mouseUp(quint64 modifiers, const QPointF& p)
{
    if (ended)
        return;
    trackPointerScreen(p);
    if (windowMode) {
        if (const auto window = windowAtPoint(windowsList, p))
            endWithWindow(*window, modifiers & OverlayModifier::option, std::nullopt);
        return;
    }
    // Copied before the reset, as the decisions below still depend on which gesture has just
    // finished.
    const DragKind gesture = drag.kind;
    drag = Drag {};
    chrome.setDragging(false);
    snapLabelAt.reset();
    if (!selIndex || !isValidScreen(*selIndex) || !sel) {
        redrawAll();
        return;
    }
    const int c = *selIndex;
    // Both sides must be under 3 points to count as a click, so a thin 2 by 40 drag is still a
    // selection.
    if (gesture == DragKind::creating && sel->width() < 3 && sel->height() < 3) {
        const auto window = windowAtPoint(windowsList, p);
        if (!window) {
            sel.reset();
            selIndex.reset();
            updateHoverWindow();
            redrawAll();
            return;
        }
        // A scrolling capture needs a region, so the clicked window is turned into the part of its
        // frame that lies on this screen.
        if (currentPurpose.isScrolling()) {
            const QRectF local = window->frame.translated(-targets[c].cgFrame.topLeft());
            sel = pixelRound(OverlayGeometry::clip(local, screenSize(c)), targets[c].scale);
            finishRegions(modifiers, std::nullopt);
            return;
        }
        endWithWindow(*window, modifiers & OverlayModifier::option, std::nullopt);
        return;
    }
    if (currentPurpose.isOCR()) {
        if (!(modifiers & OverlayModifier::shift)) {
            finishRegions(modifiers, std::nullopt);
            return;
        }
        // Shift stores this region and keeps the overlay open for another; a later release without
        // shift sends them all together through finishRegions.
        pending.append({ c, *sel });
        sel.reset();
        selIndex.reset();
        liveLines.clear();
        tableLabel.reset();
        redrawAll();
        return;
    }
    // Capture on release applies only to a newly drawn selection; moving or resizing one leaves it
    // open for further adjustment.
    if (!advanced || (gesture == DragKind::creating && AppSettings::shared().captureOnRelease())) {
        finishRegions(modifiers, std::nullopt);
        return;
    }
    adjusting = true;
    updateHoverWindow();
    redrawAll();
}
