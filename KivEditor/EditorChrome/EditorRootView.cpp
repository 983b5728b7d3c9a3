/*
 * Assembles the editor window's content under one replaceable widget, chrome, and keeps it in step
 * with the model. The signals are connected once, in the constructor, to methods of the root view;
 * since the root outlives chrome, they stay valid after a rebuild. Those methods reach the views
 * through member pointers, which build() sets anew each time. The canvas comes from the caller and
 * is passed from one chrome to the next.
 */
#include "KivEditor/EditorChrome/EditorRootView.h"

#include "KivEditor/EditorChrome/CanvasArea.h"
#include "KivEditor/EditorChrome/ChromeAccess.h"
#include "KivEditor/EditorChrome/ChromeRule.h"
#include "KivEditor/EditorChrome/CoordinateHUD.h"
#include "KivEditor/EditorChrome/EditorPanel.h"
#include "KivEditor/EditorChrome/EditorTitleBar.h"
#include "KivEditor/EditorChrome/EditorToolRow.h"
#include "KivEditor/EditorChrome/LangObserver.h"
#include "KivEditor/EditorChrome/TitleColorButton.h"
#include "KivEditor/EditorModel.h"
#include "KivKit/UI/EditorTokens.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

EditorRootView::EditorRootView(
    EditorModel& editorModel, QWidget* canvas, LangObserver& lang, KitClock& kitClock, QWidget* parent)
    : QWidget(parent)
    , model(editorModel)
    , clock(kitClock)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Comes before the connections, because refresh() and refreshReadouts() use the view pointers
    // unchecked.
    build(canvas);
    connect(&model, &EditorModel::changed, this, &EditorRootView::refresh);
    connect(&model.readouts(), &EditorReadoutModel::changed, this, &EditorRootView::refreshReadouts);
    connect(&lang, &LangObserver::versionChanged, this, &EditorRootView::rebuild);
    // A rename changes the name without an edit of the document.
    if (EditorWindowController* controller = ChromeAccess::controller(model))
        connect(controller, &EditorWindowController::titleChanged, this, &EditorRootView::refresh);
}

QWidget* EditorRootView::canvas() const
{
    return area ? area->canvas() : nullptr;
}

void EditorRootView::build(QWidget* canvas)
{
    chrome = new QWidget(this);
    auto* stack = new QVBoxLayout(chrome);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    title = new EditorTitleBar(model, chrome);
    tools = new EditorToolRow(model, chrome);
    stack->addWidget(title);
    stack->addWidget(tools);
    stack->addWidget(ChromeRule::horizontal(chrome));
    auto* body = new QHBoxLayout();
    body->setSpacing(0);
    area = new CanvasArea(model, canvas, clock, chrome);
    body->addWidget(area, 1);
    body->addWidget(ChromeRule::vertical(chrome));
    panel = new EditorPanel(model, chrome);
    body->addWidget(panel);
    stack->addLayout(body, 1);
    layout()->addWidget(chrome);
    refresh();
}

void EditorRootView::rebuild()
{
    // Noted before anything moves, since a widget can lose the focus when its parent changes.
    // Focus on a child of the canvas counts too, but it is the canvas itself that gets it back.
    QWidget* focus = QApplication::focusWidget();
    const bool canvasHadFocus
        = focus && area && area->canvas() && (focus == area->canvas() || area->canvas()->isAncestorOf(focus));
    // The canvas has to leave the area before the delete: Qt destroys child widgets with their
    // parent, and everything build() made hangs under chrome.
    QWidget* canvas = area ? area->releaseCanvas(this) : nullptr;
    delete chrome;
    build(canvas);
    if (canvas && canvasHadFocus)
        canvas->setFocus(Qt::OtherFocusReason);
}

void EditorRootView::refresh()
{
    title->refresh();
    tools->refresh();
    area->refresh();
}

void EditorRootView::refreshReadouts()
{
    area->coordinateHUD()->refresh();
    title->colorButton()->refresh();
}

void EditorRootView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Ed::background().resolve(this));
}
