// The view's input side: every event goes to the session unchanged in meaning.
#include "KivCapture/OverlayView/OverlayView.h"

#include "KivCapture/OverlaySession.h"
#include "KivCapture/OverlayView/OverlayWindow.h"
#include "Platform/KeyPositions.h"
#include "Platform/Log.h"
#include "Platform/X11Pointer.h"

#include <QKeyEvent>
#include <QMouseEvent>

OverlayView::OverlayView(OverlaySession& session, int index)
    : owner(session)
    , screenIndex(index)
{
    // Without tracking, Qt reports moves only while a button is held, and the session needs the
    // hovering pointer too.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setCursor(Qt::CrossCursor);
}

quint64 OverlayView::modifierFlags(Qt::KeyboardModifiers modifiers)
{
    quint64 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= OverlayModifier::shift;
    if (modifiers & Qt::AltModifier)
        flags |= OverlayModifier::option;
    // Meta has no bit here, so holding it does not change the flags.
    if (modifiers & Qt::ControlModifier)
        flags |= OverlayModifier::command;
    return flags;
}

bool OverlayView::ignoresMouse() const
{
    const auto* overlayWindow = qobject_cast<const OverlayWindow*>(window());
    // A view whose window is not an OverlayWindow ignores hovering as well, which covers a view
    // that has been detached from its root.
    return !overlayWindow || overlayWindow->isGhost;
}

// Turns an event position into the session's point. On a scaled screen the view-local point is
// rebuilt from the pointer: a pointer at x = 1930.5 on a screen starting at 1920 gives 10.5. If
// the pointer can't be read, the event's own position stands.
QPointF OverlayView::globalPoint(const QPointF& local, Qt::KeyboardModifiers modifiers)
{
    QPointF at = local;
    // With a scaled interface the event's position is rounded to whole points: every device pixel
    // must be reachable, so the pointer is read as the server has it.
    if (devicePixelRatioF() != 1.0 && owner.isValidScreen(screenIndex)) {
        if (const std::optional<QPointF> pointer = X11Pointer::position())
            at = *pointer - owner.targets[screenIndex].cgFrame.topLeft();
    }
    return owner.eventPoint(screenIndex, at, modifierFlags(modifiers));
}

void OverlayView::enterEvent(QEnterEvent* event)
{
    if (ignoresMouse())
        return;
    // Entering counts as a move, so the session learns the position before the pointer moves
    // inside the view.
    owner.pointerMoved(globalPoint(event->position(), event->modifiers()));
}

void OverlayView::mouseMoveEvent(QMouseEvent* event)
{
    // Tested before ignoresMouse, so a drag under way keeps reaching the session even when
    // hovering is ignored.
    if (event->buttons() & Qt::LeftButton) {
        owner.mouseDragged(
            modifierFlags(event->modifiers()), globalPoint(event->position(), event->modifiers()));
        return;
    }
    if (ignoresMouse())
        return;
    owner.pointerMoved(globalPoint(event->position(), event->modifiers()));
}

// Shared by single and double presses. The right button cancels whatever the click count, and
// buttons other than left and right do nothing.
void OverlayView::press(QMouseEvent* event, int clicks)
{
    if (event->button() == Qt::RightButton) {
        qCInfo(lcCapture, "overlay cancel: right click");
        owner.rightMouseDown();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    owner.mouseDown(
        clicks, modifierFlags(event->modifiers()), globalPoint(event->position(), event->modifiers()));
}

void OverlayView::mousePressEvent(QMouseEvent* event)
{
    press(event, 1);
}

void OverlayView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this in place of the second press, so a double click reaches the session as
    // mouseDown with 1, mouseUp, then mouseDown with 2.
    press(event, 2);
}

void OverlayView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    owner.mouseUp(modifierFlags(event->modifiers()), globalPoint(event->position(), event->modifiers()));
}

namespace OverlayViewLocal {

std::optional<quint32> keyPosition(const QKeyEvent* event)
{
    const quint32 code = event->nativeScanCode();
    // X11 keycodes are the kernel's key codes plus 8, so keycode 38 becomes 30. A lower value,
    // such as the 0 of a synthetic event, has no position.
    if (code < 8)
        return std::nullopt;
    return KeyPositions::virtualKey(static_cast<int>(code) - 8);
}

bool isModifierKey(int key)
{
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

} // namespace OverlayViewLocal

void OverlayView::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    // Modifier keys change the flags and never reach the press tracker or keyDown.
    if (OverlayViewLocal::isModifierKey(event->key())) {
        owner.flagsChanged(modifierFlags(event->modifiers()));
        return;
    }
    const auto key = OverlayViewLocal::keyPosition(event);
    if (!key)
        return;
    // X11 keycodes end at 255, so the cast to 8 bits loses nothing.
    const auto code = static_cast<uint8_t>(event->nativeScanCode());
    const bool fresh = presses.press(code, static_cast<uint32_t>(event->timestamp()));
    // The press counts as a repeat if either Qt or the tracker says so, which catches repeats that
    // Qt did not mark.
    owner.keyDown(*key, modifierFlags(event->modifiers()), event->isAutoRepeat() || !fresh);
}

void OverlayView::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
    if (OverlayViewLocal::isModifierKey(event->key())) {
        // The released key is still in the event's modifiers on X11: take it out.
        Qt::KeyboardModifiers modifiers = event->modifiers();
        if (event->key() == Qt::Key_Control)
            modifiers &= ~Qt::ControlModifier;
        else if (event->key() == Qt::Key_Shift)
            modifiers &= ~Qt::ShiftModifier;
        else if (event->key() == Qt::Key_Alt)
            modifiers &= ~Qt::AltModifier;
        // Releasing Shift while Ctrl is held arrives as Ctrl+Shift and is passed on as command
        // alone.
        owner.flagsChanged(modifierFlags(modifiers));
        return;
    }
    // Releases marked as repeats are dropped before the tracker, so they do not end the press for
    // the session.
    if (event->isAutoRepeat())
        return;
    if (const auto key = OverlayViewLocal::keyPosition(event)) {
        // The tracker gets the release time because the next press is judged against it: the same
        // timestamp means the key is still held.
        presses.release(
            static_cast<uint8_t>(event->nativeScanCode()), static_cast<uint32_t>(event->timestamp()));
        owner.keyUp(*key);
    }
}

bool OverlayView::event(QEvent* event)
{
    // Ctrl+Return, Ctrl+Enter and Ctrl+3 are the overlay's own, whatever shortcut claims them.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting a ShortcutOverride makes Qt deliver the key as a normal press, so it arrives
        // in keyPressEvent instead of triggering the shortcut. Keys are compared by position, so
        // the keyboard layout does not matter.
        auto* key = static_cast<QKeyEvent*>(event);
        const auto position = OverlayViewLocal::keyPosition(key);
        if ((key->modifiers() & Qt::ControlModifier) && position
            && (*position == OverlayKey::returnKey || *position == OverlayKey::enter
                || *position == OverlayKey::three)) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}
