#pragma once

#include "KivEditor/CanvasView/CanvasHost.h"
#include "KivEditor/CanvasView/CanvasViewport.h"
#include "KivEditor/CanvasView/DragOp.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QUuid>
#include <Qt>

#include <optional>
#include <utility>

class EditorModel;
namespace KivEditor {
class PixelBuffer;
}

// One pointer event as the canvas rules see it: the position in view points, the keys held (Ctrl
// for commands, Alt for the alternate form of a gesture such as duplicating a moved annotation)
// and the click count (2 for the second press of a double click).
struct CanvasPointer {
    QPointF view;
    Qt::KeyboardModifiers modifiers;
    int clickCount = 1;
};

// One key event: Qt's key, the text it typed (with Shift applied), the keys held, whether it
// repeats, and the physical key (the X key code; 0 when unknown) so that a release finds the key
// that a press set, whatever the layout.
struct CanvasKey {
    int key = 0;
    QString text;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat = false;
    quint32 scanCode = 0;
};

// The canvas's rules, apart from any widget: zoom, fit and pan, what a press, a drag step, a
// release, a scroll, a pinch or a key does to the document and the editor model, snapping, the
// pixel and text actions, and the drag state that the view draws (draft, rubber band, guides).
// Main thread; it talks to its view only through CanvasHost.
class CanvasInput {
public:
    CanvasInput(EditorModel& model, CanvasHost& host);

    EditorModel& model() const { return m_model; }

    // --- State the view draws and the window reads ---
    CanvasViewport viewport;
    bool didInitialFit = false;
    bool userZoomed = false;
    DragOp op;
    std::optional<Annotation> draft;
    std::optional<QRectF> rubber; // view points
    QList<std::pair<QPointF, QPointF>> guides; // image pixels
    bool spaceDown = false;
    bool zDown = false;
    std::optional<QPointF> lastMouse; // view points
    bool pointerInside = false;

    // --- Pointer ---
    void press(const CanvasPointer& event);
    void dragStep(const CanvasPointer& event);
    void release(const CanvasPointer& event);
    // Right or other button.
    void otherPress(const CanvasPointer& event);
    void otherRelease();
    void moved(const QPointF& view);
    void exited();
    // `delta` in points for precise scrolling, else in lines (angle ÷ 120).
    void scroll(const QPointF& delta, bool precise, Qt::KeyboardModifiers modifiers, const QPointF& view);
    void magnify(double magnification, const QPointF& view);

    // --- Keys --- (false: not the canvas's key, pass it on)
    bool keyDown(const CanvasKey& event);
    bool keyUp(const CanvasKey& event);
    void modifiersChanged();
    // Held keys are forgotten when the focus goes: their releases will not come here.
    void focusLost();
    void handleEscape();
    void handleArrow(int key, Qt::KeyboardModifiers modifiers);
    void measureAtPointer(bool vertical, const QPointF& image);
    void setSpotlightDarkness(double darkness);
    // Moves (or, with `resize`, grows the boxes of) the selected annotations of `state` by (dx, dy).
    static void nudge(
        EditorDocument::State& state, const QSet<QUuid>& selection, bool resize, double dx, double dy);
    static void applySpotlightDarkness(EditorDocument::State& state, double darkness);

    // --- Zoom, fit and pan ---
    void setZoom(std::optional<QPointF> anchor, double zoom);
    void fitRect(const QRectF& rect, std::optional<double> zoom, double maximum);
    void fitToWindow();
    void zoomToActualSize();
    void zoomToSelection();
    void centerOnCorner(bool bottomRight);
    // The view's new size (points) and device pixel ratio; fits or keeps the image centred.
    void resized(const QSizeF& size, double backingScale);
    // After any change of the document: an image of another size (a crop, or its undo) is fitted
    // again unless the user zoomed, and the pointer's readout follows the image under it.
    void documentChanged();
    QRectF imageRectInView() const { return viewport.imageRectInView(); }
    QPointF viewToImage(const QPointF& v) const { return viewport.viewToImage(v); }
    QPointF imageToView(const QPointF& p) const { return viewport.imageToView(p); }

    // --- Pixel and text actions ---
    void copyColorAt(const QPointF& image, bool useInk);
    void pickSameColourRegion(const QPointF& image);
    void maskTextInRect(const QRectF& rect);
    static void appendTextMasks(const EditorModel& model, EditorDocument::State& state,
        const QList<QRectF>& pieces, const KivEditor::PixelBuffer* buffer);
    void applyCrop();

    // --- Helpers the view and the tests use ---
    void updateReadouts(const QPointF& view);
    void updateCursor();
    Qt::CursorShape cursorShape() const;
    // The single selected annotation (not the one being edited) and the index of its first
    // handle within 7 points of `view`.
    std::optional<std::pair<Annotation, int>> handleAt(const QPointF& view) const;
    QPointF magnifierLensCenter(const Annotation& magnifier) const;
    // Ids a drag or a text edit is changing (move: the moved ones and the whole selection).
    QSet<QUuid> liveIDs() const;
    // Effect annotations a drag is changing right now (their tiles are previews).
    QSet<QUuid> liveEffectIDs() const;
    QList<QRectF> guideRects() const;
    QSizeF imageSize() const;

private:
    QSizeF shownImageSize;
    // Press steps.
    void pressCrop(const CanvasPointer& event, const QPointF& p);
    void pressHit(const CanvasPointer& event, const Annotation& hit, const QPointF& p);
    void pressRubber(const CanvasPointer& event);
    void pressCreate(const std::optional<Annotation>& hit, const QPointF& p);
    std::optional<Annotation> hitAt(const QPointF& image) const;
    void duplicateSelectionLive();
    // Drag steps.
    void dragCreate(const QPointF& p, bool shift, QList<QRectF>& imageRects, QList<QRectF>& viewRects);
    void dragMove(const QPointF& p, Qt::KeyboardModifiers modifiers, QList<QRectF>& imageRects,
        QList<QRectF>& viewRects);
    void dragHandle(const QPointF& p, bool shift, QList<QRectF>& imageRects, QList<QRectF>& viewRects);
    // Adds the draft to the document; the shift by which the canvas grew to hold it.
    QPointF finishDraft();
    // Adds a pen or highlighter point, within the bounds on points: a stroke at its own bound is
    // added and goes on as a new stroke; at the document's bound the stroke ends, said once.
    void extendStroke(const QPointF& p, bool shift, QList<QRectF>& imageRects);
    void endDrag(const std::optional<QRectF>& draftBounds, const QList<QRectF>& viewRects);
    // Keys.
    bool keyByText(const CanvasKey& event);
    void stepBrackets(int d);
    void resetDrag();
    void setRegion(const std::optional<QRectF>& region);
    void setSelection(const QSet<QUuid>& selection);
    QPointF clampIntoImage(const QPointF& p) const;
    // Zoom and offset changed: align, optionally clamp, tell the view.
    void finishViewportChange(bool clamp);
    void syncZoomFromModel();

    EditorModel& m_model;
    CanvasHost& m_host;
    // The key (physical when known) whose press set zDown; its release clears it.
    std::optional<std::pair<int, quint32>> zKey;
};
