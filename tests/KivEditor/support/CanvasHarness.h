#pragma once

#include "KivEditor/CanvasView/CanvasView.h"
#include "KivEditor/EditorModel.h"

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <memory>

// One canvas over a document in a shown top-level window of the offscreen platform, and the
// pointer and key events a user would send it.
class CanvasHarness {
public:
    CanvasHarness(const QImage& base, QSize viewSize = QSize(800, 600), double shotScale = 1);
    ~CanvasHarness();

    EditorDocumentPtr document;
    std::unique_ptr<EditorModel> model;
    std::unique_ptr<QWidget> window;
    CanvasView* canvas = nullptr;

    // A left-button drag in view points, with `steps` intermediate moves.
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = {}, int steps = 4);
    void click(QPointF at, Qt::KeyboardModifiers modifiers = {}, int clicks = 1);
    void press(QPointF at, Qt::KeyboardModifiers modifiers = {});
    void move(QPointF to, Qt::KeyboardModifiers modifiers = {}, bool buttonDown = true);
    void release(QPointF at, Qt::KeyboardModifiers modifiers = {});
    void key(int key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {});
    void keyUp(int key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {});
    // Sets the zoom about the image centre and centres the image in the view.
    void zoomTo(double zoom);
    // The canvas as drawn now, in device pixels.
    QImage grab();
    // The view point of an image point.
    QPointF view(QPointF image) const;
};
