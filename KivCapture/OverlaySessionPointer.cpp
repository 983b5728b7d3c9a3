// The pointer: event positions (with the slow pointer), the hovered window and the small areas a
// move repaints.
#include "KivCapture/OverlayGeometry.h"
#include "KivCapture/OverlaySession.h"
#include "Platform/Log.h"

#include <QCoreApplication>

#include <cmath>

// Turns mouse events into one global pointer position and repaints only what a move changed.
// eventPoint works out the position, raw or slowed to a quarter, and only returns it; pointerMoved
// stores it, finds the screen and window under it, then invalidates the old and new areas.
// pointerGlobal and pointerIndex are the state the crosshair, loupe and hover code read, so old
// areas have to be taken before they change. The slow pointer also keeps slowCursor, the place its
// cursor was last put, and a watchdog that ends it when no further event arrives.
QPointF OverlaySession::eventPoint(int index, const QPointF& local, quint64 modifiers)
{
    if (!isValidScreen(index))
        return pointerGlobal;
    const QPointF raw = targets[index].cgFrame.topLeft() + local;
    const bool eligible = windowsSurface->count() > 0 && !ended && currentPurpose.isImage()
        && (modifiers & OverlayModifier::command);
    bool engaged = slow;
    if (eligible) {
        // The event's flag only makes slowing possible; the live key state decides. Without that
        // service the flag alone is enough.
        const bool held = services.commandDown ? services.commandDown() : true;
        if (held != slow) {
            slow = held;
            engaged = slow;
            if (slow) {
                // This event's move counts from where the pointer was before it.
                slowCursor = pointerGlobal;
                startSlowWatchdog();
            }
        }
    } else if (slow) {
        slow = false;
        engaged = false;
    }
    if (!engaged) {
        slowCursor.reset();
        return raw;
    }
    // The cursor moves a quarter of what the mouse moved since the cursor was last put in place,
    // from the last known position, and never leaves the screens.
    QRectF all;
    for (const ScreenTarget& target : targets)
        all = all.united(target.cgFrame);
    // With pointerGlobal and slowCursor at 100 and the event at 109, delta is 9 and p is 102.25.
    // At scale 1 the cursor is placed on pixel 102, while the returned position keeps the quarter,
    // so small moves add up.
    const QPointF delta = raw - slowCursor.value_or(raw);
    QPointF p = pointerGlobal + 0.25 * delta;
    // The limit is the rectangle around all screens. The 0.01 keeps p short of the far edge: for a
    // union from 0 to 1920, x stops at 1919.99 and floors to pixel 1919, not 1920.
    p.setX(std::min(std::max(p.x(), all.left()), all.left() + all.width() - 0.01));
    p.setY(std::min(std::max(p.y(), all.top()), all.top() + all.height() - 0.01));
    const double scale = isValidScreen(pointerIndex) ? targets[pointerIndex].scale : 1.0;
    const QPointF placed(std::floor(p.x() * scale) / scale, std::floor(p.y() * scale) / scale);
    if (services.warpPointer && placed != slowCursor)
        services.warpPointer(placed);
    slowCursor = placed;
    return p;
}

void OverlaySession::startSlowWatchdog()
{
    // Cancelling first leaves at most one tick pending. The weak pointer keeps a waiting tick from
    // holding a closed session alive.
    slowWatchdog.cancel();
    const std::weak_ptr<OverlaySession> weak = weak_from_this();
    slowWatchdog = services.clock->after(0.2, [weak] {
        if (const auto self = weak.lock())
            self->slowWatchdogTick();
    });
}

void OverlaySession::slowWatchdogTick()
{
    if (!slow) {
        slowWatchdog = {};
        return;
    }
    // Letting go of the key without moving the mouse brings no call to eventPoint, so the key is
    // polled every 0.2 s. A missing service counts as released here, unlike in eventPoint.
    const bool held = services.commandDown ? services.commandDown() : false;
    if (windowsSurface->count() == 0 || ended || !held) {
        stopSlowPointer();
        return;
    }
    startSlowWatchdog();
}

void OverlaySession::stopSlowPointer()
{
    slowWatchdog.cancel();
    slowWatchdog = {};
    if (slow) {
        slow = false;
        slowCursor.reset();
    }
}

void OverlaySession::pointerMoved(const QPointF& global, bool fromMouse)
{
    // Logged once, and only for real mouse moves: resyncPointer passes false, so its correction is
    // not taken for the user's first move.
    if (fromMouse && pressedAt > 0 && !loggedFirstMove) {
        loggedFirstMove = true;
        qCInfo(lcCapture, "first mouse move %lld ms after hotkey (handled at %lld)", msAfterPress(now()),
            msAfterPress(now()));
    }
    // Reads the pointer and the selection state at the time of the call, so the same lambda gives
    // the old bands before the move and the new ones after it. The list is empty whenever a
    // selection, window mode or a drag rules the crosshair out.
    const auto bands = [this](int index) {
        return !sel && !windowMode && drag.kind == DragKind::none ? crosshairAreas(index, pointerLocal())
                                                                  : QList<QRectF> {};
    };
    const int oldIndex = pointerIndex;
    const std::optional<WindowInfo> oldHover = hoverWindow;
    const QRectF oldLoupe = loupeVisible() ? loupeArea(zoomHeld, oldIndex, pointerLocal()) : QRectF();
    const QList<QRectF> oldBands = bands(oldIndex);

    // The hover lookup uses pointerGlobal, so the position must be stored first.
    trackPointerScreen(global);
    updateHoverWindow();
    windowsSurface->setCrosshairCursor(true);

    const int newIndex = pointerIndex;
    const QRectF newLoupe = loupeVisible() ? loupeArea(zoomHeld, newIndex, pointerLocal()) : QRectF();
    invalidate(oldIndex, oldLoupe);
    for (const QRectF& band : oldBands)
        invalidate(oldIndex, band);
    invalidate(newIndex, newLoupe);
    for (const QRectF& band : bands(newIndex))
        invalidate(newIndex, band);

    if (oldHover == hoverWindow)
        return;
    // Outside window mode only the screens the pointer left and entered are repainted. In window
    // mode every screen is, since a window's frame can reach across several.
    for (int i = 0; i < targets.size(); ++i) {
        if (!windowMode && i != oldIndex && i != newIndex)
            continue;
        for (const std::optional<WindowInfo>& w : { oldHover, hoverWindow }) {
            if (!w)
                continue;
            // Window frames are global and views are screen-local: a frame at x 2000 on a screen
            // starting at 1920 begins at 80, and at 72 once widened by 8.
            const QRectF r = w->frame.translated(-targets[i].cgFrame.topLeft()).adjusted(-8, -8, 8, 8);
            invalidate(i, OverlayGeometry::clip(r, screenSize(i)));
        }
    }
}

void OverlaySession::trackPointerScreen(const QPointF& global)
{
    pointerGlobal = global;
    // The first screen that contains the point wins. In a gap between screens none does, and
    // pointerIndex keeps the last screen while pointerGlobal still moves.
    for (int i = 0; i < targets.size(); ++i) {
        if (!OverlayGeometry::contains(targets[i].cgFrame, global))
            continue;
        if (i == pointerIndex)
            return;
        pointerIndex = i;
        // During a drag the keyboard stays with the window that had it, even when the pointer
        // crosses to another screen.
        if (drag.kind == DragKind::none && i < windowsSurface->count())
            windowsSurface->makeKey(i);
        return;
    }
}

void OverlaySession::updateHoverWindow()
{
    if (windowMode || (drag.kind == DragKind::none && !sel))
        hoverWindow = windowAtPoint(windowsList, pointerGlobal);
    else
        hoverWindow.reset();
}

void OverlaySession::resyncPointer()
{
    // Catches up with a pointer that moved without an event reaching the session. A drag is left
    // alone, so only its own events move it.
    if (ended || drag.kind != DragKind::none || !services.mouseLocation)
        return;
    const QPointF p = services.mouseLocation();
    if (p != pointerGlobal)
        pointerMoved(p, false);
}

bool OverlaySession::loupeVisible() const
{
    return (loupeOn || zoomHeld) && !windowMode && isValidScreen(pointerIndex)
        && targets[pointerIndex].frozen.has_value() && drag.kind != DragKind::moving;
}

QPointF OverlaySession::pointerLocal() const
{
    if (!isValidScreen(pointerIndex))
        return QPointF(0, 0);
    return pointerGlobal - targets[pointerIndex].cgFrame.topLeft();
}

QSizeF OverlaySession::screenSize(int index) const
{
    return isValidScreen(index) ? targets[index].cgFrame.size() : QSizeF();
}

void OverlaySession::invalidate(int index, const QRectF& rect)
{
    // Callers pass empty areas and unchecked indexes freely; this guard drops them, and everything
    // before show or after close, when the count is 0.
    if (index < 0 || index >= windowsSurface->count() || rect.isNull() || rect.width() <= 0
        || rect.height() <= 0)
        return;
    windowsSurface->invalidate(index, rect);
}

void OverlaySession::invalidateSelection(const std::optional<QRectF>& before, std::optional<int> beforeIndex,
    const std::optional<QRectF>& after, int afterIndex)
{
    // On one screen only the difference between the two rectangles is repainted. An empty
    // beforeIndex never equals afterIndex, so a first selection, a cleared one or a change of
    // screen repaints whole areas below.
    if (before && after && beforeIndex == afterIndex && isValidScreen(afterIndex)) {
        for (const QRectF& area :
            OverlayGeometry::selectionChangeAreas(*before, *after, screenSize(afterIndex)))
            invalidate(afterIndex, area);
        return;
    }
    if (before && beforeIndex)
        invalidate(*beforeIndex, selectionArea(before, *beforeIndex));
    invalidate(afterIndex, selectionArea(after, afterIndex));
}

QList<QRectF> OverlaySession::crosshairAreas(int index, const QPointF& point) const
{
    if (!isValidScreen(index))
        return {};
    return OverlayGeometry::crosshairAreas(point, screenSize(index));
}

QRectF OverlaySession::loupeArea(bool zoomed, int index, const QPointF& point) const
{
    if (!isValidScreen(index))
        return QRectF();
    return OverlayGeometry::loupeArea(zoomed, point, screenSize(index));
}

QRectF OverlaySession::selectionArea(const std::optional<QRectF>& rect, int index) const
{
    if (!rect || !isValidScreen(index))
        return QRectF();
    return OverlayGeometry::selectionArea(*rect, screenSize(index));
}

double OverlaySession::pixelsPerPoint(int index) const
{
    if (!isValidScreen(index))
        return 1;
    const ScreenTarget& target = targets[index];
    // The real ratio of the frozen image wins over the nominal scale: 3840 pixels across a frame
    // 1920 wide give 2. The lower bound of 1 on the width prevents a division by zero.
    if (target.frozen && !target.frozen->isNull())
        return target.frozen->width() / std::max(target.cgFrame.width(), 1.0);
    return target.scale;
}
