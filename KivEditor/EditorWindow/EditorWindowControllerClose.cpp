/*
 * Decides whether an editor window may close, and gets unsaved work into the history when windows
 * close or the program ends. Closing has two steps: windowShouldClose asks or waits for a package
 * write, then windowWillClose takes the window out of the shared lists and starts a background
 * render of its shot. Jobs of closed windows stay in one list until handOver records them, either
 * from the main queue or from finishClosingJobs, whichever comes first. At termination the text
 * edits end first, then the shots are recorded, and only then are drafts kept or dropped.
 */
#include "KivEditor/EditorChrome/ColorPanelBridge.h"
#include "KivEditor/EditorDrafts.h"
#include "KivEditor/EditorWindow/EditorCanvasAccess.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivEditor/EditorWindow/QuitPackageWrites.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Runtime/KitClock.h"
#include "KivKit/Runtime/MemoryTrim.h"
#include "KivKit/UI/PromptKeys.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"
#include "Platform/X11Connection.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace EditorCloseLocal {

// The history render of a closed window, running in the background until it is handed over.
struct ClosingJob {
    // Guards done and shot while the render runs. handOver reads shot without it, because it is
    // called only after done has been set.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    ShotPtr shot;
    // Main thread only.
    bool handedOver = false;
};

QList<std::shared_ptr<ClosingJob>>& closingJobs()
{
    static QList<std::shared_ptr<ClosingJob>> jobs;
    return jobs;
}

// Can be reached twice for one job, from the main queue and from finishClosingJobs; the flag makes
// the second call a no-op, so a shot is recorded once.
void handOver(const std::shared_ptr<ClosingJob>& job)
{
    if (job->handedOver)
        return;
    job->handedOver = true;
    closingJobs().removeAll(job);
    const auto record = Kiv::shared().recordHistory;
    if (record && job->shot)
        record(job->shot);
}

// Starts the render on the thread pool; `handOverWhenDone` records the shot from the main thread
// as soon as it is ready (a closed window's), otherwise the caller waits for it.
std::shared_ptr<ClosingJob> startRender(EditorWindowController::HistoryJob job, bool handOverWhenDone)
{
    auto pending = std::make_shared<ClosingJob>();
    GlobalQueue::async([pending, job = std::move(job), handOverWhenDone] {
        // Rendered before the lock is taken, so the mutex is held only for storing the result.
        ShotPtr shot = job.run();
        {
            std::lock_guard lock(pending->mutex);
            pending->shot = std::move(shot);
            pending->done = true;
        }
        pending->finished.notify_all();
        if (handOverWhenDone)
            MainQueue::async([pending] { handOver(pending); });
    });
    return pending;
}

void waitFor(const std::shared_ptr<ClosingJob>& job)
{
    std::unique_lock lock(job->mutex);
    // The predicate covers a render that ended before the wait began, whose notification has
    // already passed.
    job->finished.wait(lock, [&job] { return job->done; });
}

QString saveFailedTitle()
{
    return Lang::pick(
        QStringLiteral("Could not save the document"), QStringLiteral("Không lưu được tài liệu"));
}

// The button roles carry the answer: runModal maps them to save, cancel or don't save and ignores
// the labels.
std::unique_ptr<QMessageBox> makePrompt(const QString& message)
{
    auto box = std::make_unique<QMessageBox>();
    box->setIcon(QMessageBox::Warning);
    box->setWindowModality(Qt::ApplicationModal);
    box->setText(message);
    box->setInformativeText(Lang::pick(QStringLiteral("Your annotations will be lost if you don't save."),
        QStringLiteral("Nếu không lưu, các chú thích sẽ mất.")));
    QPushButton* save
        = box->addButton(Lang::pick(QStringLiteral("Save"), QStringLiteral("Lưu")), QMessageBox::AcceptRole);
    QPushButton* cancel = box->addButton(
        Lang::pick(QStringLiteral("Cancel"), QStringLiteral("Huỷ")), QMessageBox::RejectRole);
    box->addButton(
        Lang::pick(QStringLiteral("Don't Save"), QStringLiteral("Không lưu")), QMessageBox::DestructiveRole);
    PromptKeys::assign(*box, save, cancel);
    return box;
}

EditorPromptAnswer runModal(QMessageBox& box)
{
    QAbstractButton* clicked = PromptKeys::exec(box);
    switch (box.buttonRole(clicked)) {
    case QMessageBox::AcceptRole:
        return EditorPromptAnswer::save;
    case QMessageBox::DestructiveRole:
        return EditorPromptAnswer::dontSave;
    // Anything but the two explicit choices counts as cancel, so an unclear answer neither saves
    // nor drops work.
    default:
        return EditorPromptAnswer::cancel;
    }
}

} // namespace EditorCloseLocal

std::function<EditorPromptAnswer(QMessageBox&)> EditorWindowController::runPrompt
    = &EditorCloseLocal::runModal;

std::unique_ptr<QMessageBox> EditorWindowController::makeWindowPrompt()
{
    return EditorCloseLocal::makePrompt(Lang::pick(
        QStringLiteral("Save changes to this document?"), QStringLiteral("Lưu thay đổi của tài liệu này?")));
}

// A count of 1 gets its own wording; a count of 3 gives "Save changes to 3 open documents before
// quitting?".
std::unique_ptr<QMessageBox> EditorWindowController::makeQuitPrompt(int count)
{
    if (count == 1)
        return EditorCloseLocal::makePrompt(
            Lang::pick(QStringLiteral("Save changes to the open document before quitting?"),
                QStringLiteral("Lưu thay đổi của tài liệu đang mở trước khi thoát?")));
    const QString n = QString::number(count);
    return EditorCloseLocal::makePrompt(
        Lang::pick(QStringLiteral("Save changes to %1 open documents before quitting?").arg(n),
            QStringLiteral("Lưu thay đổi của %1 tài liệu đang mở trước khi thoát?").arg(n)));
}

// Returning false keeps the window open for now; the package-write and Save paths close it later
// from their callbacks.
bool EditorWindowController::windowShouldClose()
{
    // Comes before the dirty check, so that whatever ending the edit changes in the document is
    // counted.
    canvasAccess->endTextEditing();
    // Without a package there is no question to ask: windowWillClose renders the shot for the
    // history instead.
    if (!document->documentURL())
        return true;
    // A package still being written closes once the write has ended, never in the middle of it.
    if (packageWriting) {
        QPointer<EditorWindowController> self(this);
        whenPackageIdle([self](bool) {
            if (self)
                self->closeWindow();
        });
        return false;
    }
    if (!document->isDirty())
        return true;
    std::unique_ptr<QMessageBox> prompt = makeWindowPrompt();
    switch (runPrompt(*prompt)) {
    case EditorPromptAnswer::cancel:
        return false;
    case EditorPromptAnswer::dontSave:
        return true;
    case EditorPromptAnswer::save:
        break;
    }
    QPointer<EditorWindowController> self(this);
    // The write ends later, so the window stays open until then. On failure the error is shown and
    // the window remains, with the edits still in it.
    writePackage([self](std::optional<EditorDocument::FileError> error) {
        if (!self || !self->editorWindow)
            return;
        if (error) {
            EditorWindowController::toast(
                EditorCloseLocal::saveFailedTitle(), error->description(), KivMood::error);
            return;
        }
        self->delivered = self->editorModel->tick();
        self->editorWindow->closeDecided = true;
        self->editorWindow->close();
    });
    return false;
}

void EditorWindowController::windowWillClose()
{
    // A repeated call would otherwise start a second render and record the shot twice.
    if (closed)
        return;
    closed = true;
    // The snapshot is taken here, while document and model still exist; the render then needs
    // neither.
    if (std::optional<HistoryJob> job = makeHistoryJob())
        EditorCloseLocal::closingJobs().append(EditorCloseLocal::startRender(std::move(*job), true));
    EditorDrafts::shared().discard(this);
    ColorPanelBridge::shared().detach(editorModel.get());
    QList<EditorWindowController*>& editors = editorList();
    // Must precede the pruning below, or this window would keep its own shot in the recent list. A
    // shot open in two windows stays until the second one closes.
    editors.removeAll(this);
    QList<ShotPtr>& recent = recentList();
    recent.erase(
        std::remove_if(recent.begin(), recent.end(),
            [&editors](const ShotPtr& shot) {
                return std::none_of(editors.cbegin(), editors.cend(),
                    [&shot](const EditorWindowController* e) { return e->document->shot() == shot; });
            }),
        recent.end());
    MemoryTrim::schedule(3);
    if (appendTarget == this)
        appendTarget = nullptr;
    // Deferred to the event loop, so callers still on the stack can return through this object.
    deleteLater();
}

std::optional<EditorWindowController::HistoryJob> EditorWindowController::makeHistoryJob() const
{
    // Delivered at tick 7 and still at 7 means nothing new to record; at tick 8 the checks go on.
    if (delivered && *delivered == editorModel->tick())
        return std::nullopt;
    if (document->documentURL())
        return std::nullopt;
    const ShotPtr& shot = document->shot();
    // A shot that already has a file gets a fresh id for its edited render; one without a file
    // keeps its own.
    const QUuid id = shot->fileURL ? QUuid::createUuid() : shot->id;
    if (shot->fileURL && !document->isDirty())
        return std::nullopt;
    return HistoryJob { RenderSnapshot::capture(*document, editorModel->unitPx(), std::nullopt), id };
}

ShotPtr EditorWindowController::HistoryJob::run() const
{
    // The window is gone: a render that cannot be made keeps the plain shot rather than nothing.
    QImage image = snapshot.render(ExportPurpose::save);
    if (image.isNull())
        image = snapshot.base;
    auto shot = std::make_shared<Shot>(image, snapshot.scale, snapshot.date, snapshot.context,
        snapshot.sourceRect, std::nullopt, snapshot.hasAlpha, id);
    return shot;
}

void EditorWindowController::finishClosingJobs()
{
    // A copy, because handOver removes jobs from the shared list during the loop.
    const QList<std::shared_ptr<EditorCloseLocal::ClosingJob>> jobs = EditorCloseLocal::closingJobs();
    for (const auto& job : jobs) {
        EditorCloseLocal::waitFor(job);
        EditorCloseLocal::handOver(job);
    }
}

void EditorWindowController::recordOpenEditors()
{
    // Shots of windows closed earlier reach the history before those still open.
    finishClosingJobs();
    // The renders run side by side; the shots reach the history in the windows' order.
    QList<std::shared_ptr<EditorCloseLocal::ClosingJob>> renders;
    for (EditorWindowController* editor : openEditors()) {
        if (std::optional<HistoryJob> job = editor->makeHistoryJob()) {
            renders.append(EditorCloseLocal::startRender(std::move(*job), false));
            // Marked at once, so a later call or the window's own close makes no second job unless
            // the tick has moved on.
            editor->delivered = editor->editorModel->tick();
        }
    }
    const auto record = Kiv::shared().recordHistory;
    for (const auto& render : std::as_const(renders)) {
        EditorCloseLocal::waitFor(render);
        if (record && render->shot)
            record(render->shot);
    }
}

void EditorWindowController::recordForTermination()
{
    // Done for all windows before any snapshot is taken, so the renders below see the finished
    // text.
    for (EditorWindowController* editor : openEditors())
        editor->canvasAccess->endTextEditing();
    recordOpenEditors();
    // Edited packages keep their drafts: the next launch offers them back. Everything else is in
    // the history now, so its drafts go.
    EditorDrafts& drafts = EditorDrafts::shared();
    for (EditorWindowController* editor : openEditors()) {
        // makeHistoryJob skips documents with a package, so for these edits the draft is the copy
        // that remains.
        if (editor->document->documentURL() && editor->document->isDirty())
            drafts.autosave(editor);
        else
            drafts.discard(editor);
    }
    // Last, so that it covers every autosave and discard made in the loop.
    drafts.flush();
}
