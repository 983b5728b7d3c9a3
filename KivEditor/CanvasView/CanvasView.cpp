/*
 * Ties the editor model and the input handling to what the widget repaints. The constructor
 * registers the view with the model, whose observer calls then arrive here and are turned into the
 * smallest repaint that covers the change, or a full update() where it has no clear bounds.
 * m_input holds the viewport, the draft and the drag in progress; it is read here to decide how
 * much to repaint. The in-place text editor is a separate widget, so it is laid out again whenever
 * the document or the viewport changes.
 */
#include "KivEditor/CanvasView/CanvasView.h"

#include "KivEditor/CanvasView/CanvasTextEdit.h"
#include "KivEditor/CanvasView/EditorCanvasController.h"
#include "KivEditor/EditorModel.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

#include <cmath>

CanvasView::CanvasView(EditorModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_input(model, *this)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Qt no longer clears the background first, so painting has to cover every pixel of the dirty
    // region itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    setCursor(m_input.cursorShape());
    m_paintedTool = m_model.tool();
    m_model.setCanvas(this, this);
    // Both callbacks report work that finishes after a paint: a late scene repaints the whole
    // view, a ready display copy only the image's rectangle.
    m_caches.onSceneReady = [this] { update(); };
    m_displayCopy.onReady = [this] { invalidateRects({}, { m_input.imageRectInView() }); };
}

CanvasView::~CanvasView()
{
    // The model outlives no canvas it cannot reach: its observer link dies with this object.
    if (m_textEditor)
        m_textEditor->onFinish = nullptr;
}

double CanvasView::deviceRatio() const
{
    // Without a window the backing scale is taken as 2, as for a view not yet on a screen.
    return window() && window()->windowHandle() ? devicePixelRatioF() : 2.0;
}

RenderOptions CanvasView::renderOptions() const
{
    RenderOptions options;
    options.pointScale = m_model.document()->shot()->scale;
    options.deviceScale = m_input.viewport.k() * deviceRatio();
    options.unitPx = m_model.unitPx();
    options.showOverlays = !m_model.overlaysHidden();
    options.editingTextID = m_editingID;
    options.images = m_model.document()->images();
    return options;
}

// --- Observer ---

void CanvasView::documentDidChange()
{
    // A draft survives a document change that arrives during a drag or a text edit, as either may
    // still be using it.
    if (m_input.op.isNone() && !m_editingID)
        m_input.draft.reset();
    m_input.documentChanged();
    update();
    layoutTextEditor();
}

void CanvasView::documentDidChangeLive()
{
    layoutTextEditor();
    const auto kind = m_input.op.kind;
    // These three drags get no repaint from here, so whatever they change on screen has to be
    // invalidated by other code.
    if (kind == DragOp::Kind::create || kind == DragOp::Kind::handle || kind == DragOp::Kind::move)
        return;
    // While text is edited only that annotation's bounds are repainted; if its id is no longer in
    // the document, the full update below runs.
    if (m_editingID) {
        for (const Annotation& a : m_model.document()->annotations()) {
            if (a.id == *m_editingID) {
                invalidateRects({ a.bounds() }, {});
                return;
            }
        }
    }
    update();
}

void CanvasView::selectionDidChange(const QSet<QUuid>& old, const QSet<QUuid>& now)
{
    // Going to or from a single selected annotation also repaints those that stay selected: {A} to
    // {A, B} gives A and B, while {A, B, C} to {A, B} gives only C.
    const QSet<QUuid> changed
        = (old.size() == 1 || now.size() == 1) ? (old | now) : ((old - now) | (now - old));
    if (changed.isEmpty())
        return;
    QList<QRectF> rects;
    for (const Annotation& a : m_model.document()->annotations()) {
        if (!changed.contains(a.id))
            continue;
        // One changed spotlight repaints the whole image area in place of the rectangles gathered
        // so far.
        if (a.kind == AnnotationKind::spotlight) {
            invalidateRects({}, { m_input.imageRectInView() });
            return;
        }
        rects.append(a.bounds());
    }
    invalidateRects(rects, {});
}

void CanvasView::regionDidChange(const std::optional<QRectF>& old, const std::optional<QRectF>& now)
{
    if ((!old && !now) || (old && now && *old == *now))
        return;
    QList<QRectF> rects;
    // The crop tool's scrim covers the whole image while a region exists.
    if (m_model.tool() == EditorTool::crop && (bool(old) != bool(now)))
        rects.append(m_input.imageRectInView().adjusted(-2, -2, 2, 2));
    // The old place is repainted to erase the region there, the new one to draw it.
    for (const auto& r : { old, now }) {
        if (r)
            rects.append(regionPaintRect(*r));
    }
    invalidateRects({}, rects);
}

void CanvasView::toolDidChange()
{
    const EditorTool tool = m_model.tool();
    if (tool == EditorTool::highlighter || tool == EditorTool::textMask)
        m_model.recognizeText();
    m_input.updateCursor();
    // Only the spotlight outlines and the crop scrim are drawn for a tool; the selection and the
    // region a switch clears repaint their own places. A switch between other tools leaves every
    // pixel as it was, and repainting the whole canvas for it cost more than the rest of the switch.
    const auto drawsForTool
        = [](EditorTool t) { return t == EditorTool::spotlight || t == EditorTool::crop; };
    // Both the new and the last painted tool are checked, so entering and leaving crop each
    // repaint, while highlighter to textMask does not. m_paintedTool must therefore be replaced
    // only after this test.
    if (drawsForTool(tool) || drawsForTool(m_paintedTool))
        update();
    m_paintedTool = tool;
}

void CanvasView::redrawAll()
{
    update();
}

// --- Host ---

void CanvasView::invalidateRects(const QList<QRectF>& imageRects, const QList<QRectF>& viewRects)
{
    // The first list is in image pixels, the second in view points; a rectangle passed in the
    // wrong list would mark the wrong place.
    const QRegion dirty = m_input.viewport.dirtyRegion(imageRects, viewRects);
    if (!dirty.isEmpty())
        update(dirty);
}

void CanvasView::viewportChanged()
{
    layoutTextEditor();
    update();
}

void CanvasView::setCursorShape(Qt::CursorShape shape)
{
    if (cursor().shape() != shape)
        setCursor(shape);
}

void CanvasView::takeFocus()
{
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
}

bool CanvasView::textEditorContains(const QPointF& view) const
{
    // geometry() is in the coordinates of the editor's parent, so this comparison relies on the
    // editor being a direct child of the view.
    return m_textEditor && QRectF(m_textEditor->geometry()).contains(view);
}

void CanvasView::performEscape()
{
    // Does nothing when the model has no controller or one of another type.
    if (auto* controller = dynamic_cast<EditorCanvasController*>(m_model.controller.data()))
        controller->performEscape();
}

// --- Widget ---

void CanvasView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_input.resized(QSizeF(size()), deviceRatio());
}

void CanvasView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The ratio is read again here because deviceRatio() gives a fixed 2 until the window has a
    // native handle.
    m_input.viewport.backingScale = deviceRatio();
    // Joining a window claims the keyboard, unless a text field already holds it.
    QPointer<CanvasView> self(this);
    QPointer<QWidget> top(window());
    // The zero delay lets the showing finish before focus is judged. The view may be deleted or
    // moved to another window meanwhile, hence the guarded pointers and the window check.
    QTimer::singleShot(0, this, [self, top] {
        if (!self || !top || self->window() != top)
            return;
        QWidget* focus = top->focusWidget();
        const bool text = qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus)
            || qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus);
        // A focused button gives way to the canvas, while a line edit or spin box keeps the
        // keyboard.
        if (!focus || !text)
            self->setFocus(Qt::OtherFocusReason);
    });
}

void CanvasView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::ThemeChange:
        update();
        break;
    default:
        break;
    }
}

bool CanvasView::focusNextPrevChild(bool)
{
    // With false, QWidget's own event handling passes Tab on to keyPressEvent.
    return false;
}
