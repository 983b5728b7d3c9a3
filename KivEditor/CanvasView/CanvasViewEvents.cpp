/*
 * Turns Qt's widget events into calls on m_input, which decides what they mean for the canvas.
 * Mouse events are packed into a CanvasPointer and keys into a CanvasKey. The one piece of state
 * kept up here is m_panButtons, the right and middle buttons now held, which blocks left presses
 * and tells a release where it belongs. The results of keyDown and keyUp decide whether a key
 * event goes on to the parent widget.
 */
#include "KivEditor/CanvasView/CanvasView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

namespace CanvasViewEventsLocal {

CanvasKey keyOf(const QKeyEvent* event)
{
    CanvasKey key;
    key.key = event->key();
    key.text = event->text();
    key.modifiers = event->modifiers();
    key.autoRepeat = event->isAutoRepeat();
    // The scan code names the physical key, whatever the keyboard layout makes of it.
    key.scanCode = event->nativeScanCode();
    return key;
}

// A press or release of these keys is reported through modifiersChanged and does not reach keyDown
// or keyUp.
bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

// Letters and digits are not in the list, so event() does not claim them ahead of the window's
// shortcuts.
bool isCanvasKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Space:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

} // namespace CanvasViewEventsLocal

bool CanvasView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::NativeGesture: {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        // Only the zoom gesture is taken; the others fall through to QWidget.
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            m_input.magnify(gesture->value(), gesture->position());
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::ScreenChangeInternal:
        // A move to another screen can change the device ratio while the size stays the same, so
        // the input is given both again.
        m_input.resized(QSizeF(size()), deviceRatio());
        update();
        break;
    case QEvent::ShortcutOverride: {
        // The keys the canvas always takes (whatever is held) win over window shortcuts.
        auto* key = static_cast<QKeyEvent*>(event);
        if (CanvasViewEventsLocal::isCanvasKey(key->key())) {
            // Accepting the override makes Qt deliver the key as an ordinary key press instead of
            // triggering a shortcut.
            event->accept();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

void CanvasView::pointerEvent(QMouseEvent* event, int clickCount)
{
    const CanvasPointer pointer { event->position(), event->modifiers(), clickCount };
    // A left press counts only while neither the right nor the middle button is held; otherwise it
    // matches no branch and is dropped.
    if (event->button() == Qt::LeftButton && !(m_panButtons & ~Qt::LeftButton)) {
        m_input.press(pointer);
    } else if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        // Recorded so that mouseReleaseEvent can match the release to this press.
        m_panButtons |= event->button();
        m_input.otherPress(pointer);
    }
}

void CanvasView::mousePressEvent(QMouseEvent* event)
{
    pointerEvent(event, 1);
}

void CanvasView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click arrives as its own event.
    pointerEvent(event, 2);
}

void CanvasView::mouseMoveEvent(QMouseEvent* event)
{
    const CanvasPointer pointer { event->position(), event->modifiers(), 1 };
    // In a move event button() is empty, so the held buttons have to be read from buttons().
    if (event->buttons() != Qt::NoButton)
        m_input.dragStep(pointer);
    else
        m_input.moved(event->position());
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    const CanvasPointer pointer { event->position(), event->modifiers(), 1 };
    // Only a button recorded by pointerEvent ends here; the left one is not recorded and goes to
    // release.
    if (m_panButtons & event->button()) {
        m_panButtons &= ~event->button();
        m_input.otherRelease();
    } else if (event->button() == Qt::LeftButton) {
        m_input.release(pointer);
    }
}

void CanvasView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_input.exited();
}

void CanvasView::wheelEvent(QWheelEvent* event)
{
    // Pixel deltas are used as they come. A plain wheel reports 120 for one notch, so dividing
    // gives 1.0 a notch. The two units differ, and `precise` tells the input which one it has.
    const bool precise = !event->pixelDelta().isNull();
    QPointF delta = precise ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta()) / 120.0;
    // X11 turns a vertical wheel into a horizontal one while Alt is held: zooming reads either.
    if ((event->modifiers() & Qt::AltModifier) && delta.y() == 0)
        delta = QPointF(0, delta.x());
    m_input.scroll(delta, precise, event->modifiers(), event->position());
    event->accept();
}

void CanvasView::keyPressEvent(QKeyEvent* event)
{
    if (CanvasViewEventsLocal::isModifierKey(event->key())) {
        m_input.modifiersChanged();
        // Ignored so that the parent widget sees the modifier too.
        event->ignore();
        return;
    }
    // A key the input has no use for is ignored, which hands it to the parent widget.
    if (!m_input.keyDown(CanvasViewEventsLocal::keyOf(event)))
        event->ignore();
}

void CanvasView::keyReleaseEvent(QKeyEvent* event)
{
    if (CanvasViewEventsLocal::isModifierKey(event->key())) {
        m_input.modifiersChanged();
        event->ignore();
        return;
    }
    if (!m_input.keyUp(CanvasViewEventsLocal::keyOf(event)))
        event->ignore();
}

// Nothing on the canvas shows the keyboard focus. QWidget's own handlers repaint the whole widget
// for it, and the focus a new window takes when it becomes active repainted a full 4K canvas right
// after its first paint.
void CanvasView::focusInEvent(QFocusEvent*) { }

void CanvasView::focusOutEvent(QFocusEvent*)
{
    // The release of a key held at this moment will go to another widget, so the input has to be
    // told here.
    m_input.focusLost();
}
