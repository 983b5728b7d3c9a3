#include "KivEditor/CanvasView/CanvasView.h"
#include "KivEditor/EditorChrome/EditorRootView.h"
#include "KivEditor/EditorChrome/LangObserver.h"
#include "KivEditor/EditorWindow/EditorCanvasAccess.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"

#include "KivKit/Runtime/KitClock.h"

#include <QPointer>

namespace EditorWindowControllerCanvasLocal {

// The window's commands to the canvas. Owns the canvas: it goes before the window and the
// model, so no event of a half-destroyed window reaches it.
class CanvasViewAccess final : public EditorCanvasAccess {
public:
    explicit CanvasViewAccess(CanvasView* canvas)
        : view(canvas)
    { }
    ~CanvasViewAccess() override { delete view.data(); }

    QWidget* widget() override { return view; }
    void endTextEditing() override
    {
        if (view && view->editingID())
            view->endTextEditing();
    }
    QWidget* textEditor() const override { return view ? view->textEditor() : nullptr; }
    bool userZoomed() const override { return view && view->userZoomed(); }
    void setUserZoomed(bool value) override
    {
        if (view)
            view->setUserZoomed(value);
    }
    void fitToWindow() override
    {
        if (view)
            view->fitToWindow();
    }
    void fitRect(const QRectF& rect, std::optional<double> zoom, double maximum) override
    {
        if (view)
            view->fitRect(rect, zoom, maximum);
    }
    void zoomToActualSize() override
    {
        if (view)
            view->zoomToActualSize();
    }
    void zoomToSelection() override
    {
        if (view)
            view->zoomToSelection();
    }
    void setZoom(double zoom) override
    {
        if (view)
            view->setZoom(zoom);
    }
    void redraw() override
    {
        if (view)
            view->redrawAll();
    }

private:
    QPointer<CanvasView> view;
};

} // namespace EditorWindowControllerCanvasLocal

// The one place that decides what fills the window: the editor's chrome wraps the canvas here.
void EditorWindowController::hostCanvas()
{
    auto* canvas = new CanvasView(*editorModel, editorWindow.get());
    editorWindow->setCentralWidget(new EditorRootView(
        *editorModel, canvas, LangObserver::shared(), KitClock::system(), editorWindow.get()));
    editorWindow->keyTarget = canvas;
    canvasAccess = std::make_unique<EditorWindowControllerCanvasLocal::CanvasViewAccess>(canvas);
}
