/*
 * Puts a canvas over a new document into a shown window and feeds it made-up mouse and key events.
 * They go straight to the canvas with sendEvent(), so its handlers have run by the time a call
 * returns. Drags and clicks are composed of press, move and release. Positions are in view points;
 * a test that thinks in image points converts them with view() first.
 */
#include "tests/KivEditor/support/CanvasHarness.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

CanvasHarness::CanvasHarness(const QImage& base, QSize viewSize, double shotScale)
{
    document = EditorDocument::create(std::make_shared<Shot>(base, shotScale));
    model = std::make_unique<EditorModel>(document);
    window = std::make_unique<QWidget>();
    window->resize(viewSize);
    // The window owns the canvas as its child widget, so the raw pointer is valid only while the
    // window lives.
    canvas = new CanvasView(*model, window.get());
    canvas->setGeometry(QRect(QPoint(0, 0), viewSize));
    window->show();
    QApplication::processEvents();
    // A second pass delivers events that were posted while the first one ran.
    QApplication::processEvents();
}

CanvasHarness::~CanvasHarness()
{
    // Deleting the window deletes the canvas, which was built on *model, so the model has to go
    // last.
    window.reset();
    model.reset();
}

void CanvasHarness::press(QPointF at, Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(
        QEvent::MouseButtonPress, at, canvas->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(canvas, &event);
}

void CanvasHarness::move(QPointF to, Qt::KeyboardModifiers modifiers, bool buttonDown)
{
    const Qt::MouseButtons buttons = buttonDown ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(QEvent::MouseMove, to, canvas->mapToGlobal(to), Qt::NoButton, buttons, modifiers);
    QApplication::sendEvent(canvas, &event);
}

void CanvasHarness::release(QPointF at, Qt::KeyboardModifiers modifiers)
{
    // The buttons argument is the state after the event: left is still listed for a press, but no
    // longer for a release.
    QMouseEvent event(
        QEvent::MouseButtonRelease, at, canvas->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(canvas, &event);
}

void CanvasHarness::drag(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers, int steps)
{
    press(from, modifiers);
    // From x = 0 to 100 in 4 steps the moves land on 25, 50, 75 and 100, so the release happens
    // where the last move ended. With 0 steps there is only a press and a release.
    for (int i = 1; i <= steps; ++i)
        move(from + (to - from) * (double(i) / steps), modifiers);
    release(to, modifiers);
}

void CanvasHarness::click(QPointF at, Qt::KeyboardModifiers modifiers, int clicks)
{
    press(at, modifiers);
    release(at, modifiers);
    if (clicks < 2)
        return;
    // Qt reports the second press of a double click as this event type, so the sequence is press,
    // release, double click, release. A count above 2 sends the same.
    QMouseEvent second(
        QEvent::MouseButtonDblClick, at, canvas->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(canvas, &second);
    release(at, modifiers);
}

void CanvasHarness::key(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(canvas, &event);
}

void CanvasHarness::keyUp(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent event(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(canvas, &event);
}

void CanvasHarness::zoomTo(double zoom)
{
    canvas->setZoom(zoom);
    const QImage& base = document->base();
    canvas->input().viewport.centerOn(QPointF(base.width() / 2.0, base.height() / 2.0));
    // Centring can leave a fractional offset, so the alignment comes after it.
    canvas->input().viewport.alignOffsetToPixels();
    canvas->update();
}

QImage CanvasHarness::grab()
{
    return canvas->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QPointF CanvasHarness::view(QPointF image) const
{
    return canvas->imageToView(image);
}
