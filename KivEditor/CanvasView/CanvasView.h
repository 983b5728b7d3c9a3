#pragma once

#include "KivEditor/CanvasView/CanvasHost.h"
#include "KivEditor/CanvasView/CanvasInput.h"
#include "KivEditor/CanvasView/CanvasRenderCaches.h"
#include "KivEditor/CanvasView/DisplayCopy.h"
#include "KivEditor/CanvasView/MovingSprite.h"
#include "KivEditor/EditorCanvasObserver.h"
#include "KivEditor/EditorTool.h"

#include <QPointer>
#include <QWidget>

class CanvasTextEdit;
class EditorModel;

// The editing area of an editor window: the shot on its backdrop at the window's zoom and pan,
// its annotations, the editing chrome, and every pointer and key event of the area. Draws only
// what was marked dirty, from cached flattened images where it can, through the same renderer as
// every export. One per editor model; the model reaches it as its canvas.
class CanvasView : public QWidget, public EditorCanvasObserver, private CanvasHost {
    Q_OBJECT
public:
    explicit CanvasView(EditorModel& model, QWidget* parent = nullptr);
    ~CanvasView() override;

    EditorModel& model() const { return m_model; }
    CanvasInput& input() { return m_input; }
    const CanvasInput& input() const { return m_input; }

    bool userZoomed() const { return m_input.userZoomed; }
    void setUserZoomed(bool value) { m_input.userZoomed = value; }
    QPointF offset() const { return m_input.viewport.offset; }

    // --- Zoom, fit and pan (the window's commands) ---
    void setZoom(double zoom, std::optional<QPointF> anchor = std::nullopt) { m_input.setZoom(anchor, zoom); }
    void fitRect(const QRectF& rect, std::optional<double> zoom, double maximum)
    {
        m_input.fitRect(rect, zoom, maximum);
    }
    void fitToWindow() { m_input.fitToWindow(); }
    void zoomToActualSize() { m_input.zoomToActualSize(); }
    void zoomToSelection() { m_input.zoomToSelection(); }
    void applyCrop() { m_input.applyCrop(); }
    QPointF viewToImage(const QPointF& v) const { return m_input.viewToImage(v); }
    QPointF imageToView(const QPointF& p) const { return m_input.imageToView(p); }
    QRectF imageRectInView() const { return m_input.imageRectInView(); }

    // --- In-place text editing ---
    void beginTextEditing(const QUuid& id, std::optional<EditorDocument::State> before) override;
    void endTextEditing() override;
    void createTextAnnotation(const QPointF& image) override;
    void layoutTextEditor();
    std::optional<QUuid> editingID() const override { return m_editingID; }
    // The open in-place editor, or null.
    QWidget* textEditor() const;

    // --- Model observer ---
    void documentDidChange() override;
    void documentDidChangeLive() override;
    void selectionDidChange(const QSet<QUuid>& old, const QSet<QUuid>& now) override;
    void regionDidChange(const std::optional<QRectF>& old, const std::optional<QRectF>& now) override;
    void toolDidChange() override;
    void redrawAll() override;

    // The options every draw renders annotations with.
    RenderOptions renderOptions() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Tab copies a colour here: it never moves the focus away.
    bool focusNextPrevChild(bool next) override;

private:
    // CanvasHost
    void invalidateRects(const QList<QRectF>& imageRects, const QList<QRectF>& viewRects) override;
    void viewportChanged() override;
    void setCursorShape(Qt::CursorShape shape) override;
    void takeFocus() override;
    bool textEditorContains(const QPointF& view) const override;
    void performEscape() override;

    // Drawing.
    void logOpeningTime();
    void drawImageBlock(QPainter& painter, const QRegion& region);
    // The shot's pixels (or the scene over them), the painter set to image pixels.
    void drawShotPixels(QPainter& painter, const QImage& image);
    // The annotation as it was when the move in progress began, if it is one being moved and
    // nothing but the move changed it.
    const Annotation* movedOriginal(const Annotation& annotation) const;
    void drawSpotlightOutlines(QPainter& painter, const QList<Annotation>& all) const;
    void drawOverlays(QPainter& painter) const;
    void drawRegion(QPainter& painter, const QRectF& region) const;
    // Where the region's size label sits, for the region `rv` in view points.
    QRectF regionLabelRect(const QRectF& rv, const QString& label) const;
    // Everything drawRegion paints for `region` (image pixels) but the scrim, in view points.
    QRectF regionPaintRect(const QRectF& region) const;
    QString regionLabel(const QRectF& region) const;
    static void drawHandles(QPainter& painter, const QList<QPointF>& points, bool circular);
    double deviceRatio() const;

    // Text editing.
    void textChanged();
    void pointerEvent(QMouseEvent* event, int clickCount);

    EditorModel& m_model;
    CanvasInput m_input;
    CanvasRenderCaches m_caches;
    DisplayCopy m_displayCopy;
    MovingSprite m_sprite;
    QPointer<CanvasTextEdit> m_textEditor;
    std::optional<QUuid> m_editingID;
    // The tool the canvas was last painted for.
    EditorTool m_paintedTool = EditorTool::select;
    std::optional<EditorDocument::State> m_textBefore;
    // Whether the document had unsaved changes before the edit began.
    bool m_textWasDirty = false;
    // Buttons whose press started a pan (right or middle) rather than a left-button gesture.
    Qt::MouseButtons m_panButtons;
};
