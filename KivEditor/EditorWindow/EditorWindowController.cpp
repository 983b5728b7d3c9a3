/*
 * Builds one editor around a document, with its model, window and canvas, and keeps the static
 * lists that the editors share. An open goes through openShot, which looks for an editor with the
 * same shot id, and then present, which constructs the controller, registers it, remembers its
 * shot and shows the window or leaves that to the memory warm-up. The constructor registers
 * nothing, so a controller made without present is not found by openShot or appendCapture.
 * Afterwards, model changes restart the idle render, while language and settings notifications
 * refresh the title and the window's look.
 */
#include "KivEditor/EditorWindow/EditorWindowController.h"

#include "KivEditor/CanvasView/DisplayCopy.h"
#include "KivEditor/EditorDrafts.h"
#include "KivEditor/EditorWindow/EditorCanvasAccess.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Notifications.h"
#include "KivKit/Runtime/KitClock.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/Appearance.h"
#include "Platform/NotificationCenter.h"
#include "Platform/WindowBufferWarmup.h"
#include "Platform/X11WindowAbove.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>

#include <cmath>

namespace EditorWindowControllerLocal {

// rememberShot applies both limits, the count first and then the total of pixel bytes. The byte
// limit leaves the last two shots in place however large they are, while the count limit has no
// such exception.
constexpr int recentShotLimit = 30;
constexpr qint64 recentShotBytes = 67108864;

qint64 pixelBytes(const ShotPtr& shot)
{
    // The first factor is widened to qint64, so the whole product is computed in 64 bits and a
    // huge image does not overflow int. Four bytes a pixel are assumed whatever the image's
    // format: 1920 × 1080 counts as 8,294,400.
    return qint64(shot->image.width()) * shot->image.height() * 4;
}

double roundHalfAway(double value)
{
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3, the latter being possible on a
    // screen left of or above the main one.
    return std::round(value);
}

} // namespace EditorWindowControllerLocal

// A QPointer, so a target that is destroyed before the capture arrives reads as null and
// appendCapture falls back to the last opened editor.
QPointer<EditorWindowController> EditorWindowController::appendTarget;

QList<EditorWindowController*>& EditorWindowController::editorList()
{
    // Local to the function, so the list is built at its first use and does not depend on the
    // order in which static objects of other source files are initialised.
    static QList<EditorWindowController*> list;
    return list;
}

QList<ShotPtr>& EditorWindowController::recentList()
{
    static QList<ShotPtr> list;
    return list;
}

// The document member is declared before the model and so is set first; the model must be built
// from the member, because doc has already been moved from.
EditorWindowController::EditorWindowController(EditorDocumentPtr doc)
    : document(std::move(doc))
    , editorModel(std::make_unique<EditorModel>(document))
    , editorWindow(std::make_unique<EditorWindow>())
{
    editorWindow->controllerRef = this;
    editorModel->controller = this;
    hostCanvas();

    // The screen under the pointer, else the main one.
    QRectF visible(0, 0, 1440, 900);
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without any screen the 1440 × 900 rectangle above stands in, so the size and position below
    // still have something to work with.
    if (screen)
        visible = screen->availableGeometry();
    const QSizeF size = contentSize(document->shot()->pointSize(), visible);
    editorWindow->resize(size.toSize());
    const QPointF origin = centredOrigin(visible, QSizeF(editorWindow->frameGeometry().size()));
    editorWindow->move(origin.toPoint());
    applyWindowSettings();
    refreshTitle();
    connect(editorModel.get(), &EditorModel::changed, this, &EditorWindowController::renderWhenIdle);
    // Called once by hand because no change has been signalled yet: a document that is opened and
    // exported unedited can also find its render ready.
    renderWhenIdle();
    QPointer<EditorWindowController> self(this);
    NotificationCenter::defaultCenter().observe(KivLanguageDidChange, this, [self](const QVariant&) {
        if (self)
            self->refreshTitle();
    });
    NotificationCenter::defaultCenter().observe(KivSettingsDidChange, this, [self](const QVariant&) {
        if (self)
            self->applyWindowSettings();
    });
}

EditorWindowController::~EditorWindowController()
{
    // A QPointer clears itself in the QObject destructor, which runs after the members are gone.
    // Cleared here, it cannot lead the window to a half-destroyed controller while the window
    // itself is being destroyed.
    if (editorWindow)
        editorWindow->controllerRef = nullptr;
}

QSizeF EditorWindowController::contentSize(const QSizeF& shotPoints, const QRectF& visible)
{
    // The lower bound is applied first and the share of the screen last, so the screen wins on a
    // small display. On 1440 × 900, a shot of 800 × 500 gives 1160 × 724, one of 200 × 100 gives
    // 900 × 600, and one of 2000 × 1500 is held to 1296 × 810.
    const double width = std::min(0.9 * visible.width(), std::max(900.0, shotPoints.width() + 240 + 120));
    const double height = std::min(0.9 * visible.height(), std::max(600.0, shotPoints.height() + 104 + 120));
    return { width, height };
}

QPointF EditorWindowController::centredOrigin(const QRectF& visible, const QSizeF& frame)
{
    using EditorWindowControllerLocal::roundHalfAway;
    // A frame of 1160 × 724 on a 1440 × 900 area at the origin lands at 140, 88.
    return { roundHalfAway(visible.center().x() - frame.width() / 2),
        roundHalfAway(visible.center().y() - frame.height() / 2) };
}

QString EditorWindowController::normalizedPath(const QString& path)
{
    const QFileInfo info(path);
    // canonicalFilePath is empty for a file that does not exist; the cleaned absolute path then
    // serves, with links left unresolved.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QList<EditorWindowController*> EditorWindowController::openEditors()
{
    // Returned by value, so a caller can walk its copy while editors open or close.
    return editorList();
}

const QList<ShotPtr>& EditorWindowController::recentShots()
{
    // A reference to the live list: rememberShot may add or remove entries, so it must not be
    // called while a caller iterates over this.
    return recentList();
}

void EditorWindowController::resetShared()
{
    // Clearing the list drops the pointers and deletes no controller.
    editorList().clear();
    recentList().clear();
    appendTarget = nullptr;
}

EditorWindowController* EditorWindowController::openShot(const ShotPtr& shot)
{
    // One window per shot: the same shot again (from the history, say) comes forward.
    for (EditorWindowController* editor : editorList()) {
        if (shot && editor->document->shot()->id == shot->id) {
            editor->bringToFront();
            return editor;
        }
    }
    // The clock is read before the document is created, so that work counts towards the opening
    // time.
    const double start = KitClock::system().now();
    return present(EditorDocument::create(shot), start);
}

EditorWindowController* EditorWindowController::present(
    const EditorDocumentPtr& doc, std::optional<double> openStartedAt)
{
    const double start = openStartedAt.value_or(KitClock::system().now());
    auto* controller = new EditorWindowController(doc);
    controller->openStartedAt = start;
    AppSettings& settings = AppSettings::shared();
    const auto opened = Kiv::shared().onEditorOpened;
    // Onboarding takes precedence, and it marks the hint as seen too, so the first-run hint does
    // not follow in a later editor.
    if (opened && opened()) {
        settings.setSeenEditorEscHint(true);
        controller->editorModel->setEscHint(EditorEscHintKind::onboarding);
    } else if (!settings.seenEditorEscHint()) {
        settings.setSeenEditorEscHint(true);
        controller->editorModel->setEscHint(EditorEscHintKind::firstRun);
    }
    editorList().append(controller);
    rememberShot(doc->shot());
    // The window over a huge image (a photo or a picture from a link, not a screenshot) shows
    // once its memory has been written on workers: its first paint then no longer takes a fault
    // for every page on the main thread, which may be serving links meanwhile. A screenshot's
    // editor shows at once: it is what the user waits for, and it is on screen sooner that way.
    const QPointer<EditorWindowController> shown(controller);
    bool warming = false;
    if (DisplayCopy::isLarge(doc->base())) {
        controller->bufferWarmup = std::make_unique<WindowBufferWarmup>(controller->editorWindow.get());
        // The callback may come after the editor has closed, hence the guarded pointer. When start
        // returns false no warm-up is under way, and the window is shown directly below.
        warming = controller->bufferWarmup->start([shown] {
            if (shown)
                shown->bringToFront();
        });
    }
    if (!warming)
        controller->bringToFront();
    EditorDrafts& drafts = EditorDrafts::shared();
    drafts.start();
    drafts.autosaveSoon(controller);
    return controller;
}

void EditorWindowController::rememberShot(const ShotPtr& shot)
{
    using namespace EditorWindowControllerLocal;
    QList<ShotPtr>& list = recentList();
    if (!shot)
        return;
    // A shot already in the list keeps its place; reopening it does not make it the newest.
    if (!list.contains(shot))
        list.append(shot);
    while (list.size() > recentShotLimit)
        list.removeFirst();
    qint64 bytes = 0;
    for (const ShotPtr& s : std::as_const(list))
        bytes += pixelBytes(s);
    // Nine shots of 1920 × 1080 make 74,649,600 bytes, over the limit; dropping the oldest leaves
    // 66,355,200 and the loop stops.
    while (bytes > recentShotBytes && list.size() >= 3) {
        bytes -= pixelBytes(list.first());
        list.removeFirst();
    }
}

ShotPtr EditorWindowController::recentShot(const ShotPtr& before)
{
    const QList<ShotPtr>& list = recentList();
    // With A, B, C in the list, C leads to B and B to A. A has nothing before it, so the loop
    // below wraps round to C, as it does for a shot that is not listed.
    const qsizetype index = list.indexOf(before);
    if (index > 0)
        return list.at(index - 1);
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (list.at(i) != before)
            return list.at(i);
    }
    return nullptr;
}

bool EditorWindowController::appendCapture(const ShotPtr& shot)
{
    EditorWindowController* target = appendTarget;
    if (!target && !editorList().isEmpty())
        target = editorList().last();
    // Cleared before the checks, so a target serves one capture even when that capture turns out
    // to be null.
    appendTarget = nullptr;
    if (!target || !shot)
        return false;
    target->document->appendCapture(shot->image, true);
    target->canvasAccess->setUserZoomed(false);
    // Fitted after the append, so that pixelSize is read from the document as it stands with the
    // new capture.
    target->canvasAccess->fitRect(QRectF(QPointF(0, 0), target->document->pixelSize()), std::nullopt, 1);
    target->bringToFront();
    return true;
}

void EditorWindowController::refitCanvas()
{
    canvasAccess->setUserZoomed(false);
    canvasAccess->fitRect(QRectF(QPointF(0, 0), document->pixelSize()), std::nullopt, 1);
    canvasAccess->redraw();
}

void EditorWindowController::redrawCanvas()
{
    canvasAccess->redraw();
}

void EditorWindowController::setBeautifyOpen(bool open)
{
    canvasAccess->endTextEditing();
    editorModel->setBeautifyOpen(open);
}

void EditorWindowController::bringToFront()
{
    if (!editorWindow)
        return;
    // closeWindow fades the opacity to 0, so a window brought back has to be made opaque again.
    editorWindow->setWindowOpacity(1.0);
    editorWindow->show();
    if (editorWindow->isMinimized())
        editorWindow->showNormal();
    editorWindow->raise();
    editorWindow->activateWindow();
    canvasAccess->widget()->setFocus(Qt::ActiveWindowFocusReason);
}

void EditorWindowController::applyWindowSettings()
{
    if (!editorWindow)
        return;
    const AppSettings& settings = AppSettings::shared();
    // Sent only when it changes: every settings change comes here, and for a window not yet shown
    // the state is read back from the server, a wait of the main thread for a busy server.
    if (appliedAbove != settings.editorAlwaysOnTop()) {
        // appliedAbove starts empty, and an empty optional differs from both true and false, so
        // the first call sends the state in either case.
        appliedAbove = settings.editorAlwaysOnTop();
        X11WindowAbove::set(editorWindow.get(), *appliedAbove);
    }
    switch (settings.editorAppearance()) {
    case EditorAppearance::dark:
        Appearance::setScheme(editorWindow.get(), Appearance::Scheme::dark);
        break;
    case EditorAppearance::light:
        Appearance::setScheme(editorWindow.get(), Appearance::Scheme::light);
        break;
    case EditorAppearance::system:
        Appearance::setScheme(editorWindow.get(), std::nullopt);
        break;
    }
    editorWindow->applyPalette();
}

void EditorWindowController::refreshTitle()
{
    if (editorWindow)
        editorWindow->setWindowTitle(editorModel->suggestedName());
    emit titleChanged();
}

bool EditorWindowController::isTextActive() const
{
    // The focus widget is that of the whole application, so a text field in another of its windows
    // counts as well.
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (focus == canvasAccess->textEditor())
        return true;
    return EditorWindow::isTextWidget(focus);
}

void EditorWindowController::toast(const QString& title, std::optional<QString> subtitle, KivMood mood)
{
    // The handler is copied before the call, so replacing it in the hub meanwhile does not destroy
    // the one running. Without a handler the message is dropped.
    const auto show = Kiv::shared().toast;
    if (show)
        show(title, std::move(subtitle), mood);
}

void EditorWindowController::reportUnrendered()
{
    toast(Lang::pick(QStringLiteral("Could not make the image"), QStringLiteral("Không tạo được ảnh")),
        Lang::pick(QStringLiteral("Not enough memory"), QStringLiteral("Không đủ bộ nhớ")), KivMood::error);
}

bool EditorWindowController::reportIfUnrendered(const QImage& image)
{
    // The result reads as "stop": callers return at once on true, when the user has already been
    // told.
    if (!image.isNull())
        return false;
    reportUnrendered();
    return true;
}
