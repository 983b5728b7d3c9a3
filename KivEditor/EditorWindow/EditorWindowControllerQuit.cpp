// Quitting with editors open: the prompt for edited packages, the writes that keep every piece of
// work, and the wait for them before the process ends.
#include "KivEditor/EditorDrafts.h"
#include "KivEditor/EditorWindow/EditorCanvasAccess.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivEditor/EditorWindow/PendingHistory.h"
#include "KivEditor/EditorWindow/QuitPackageWrites.h"
#include "KivKit/Kiv.h"
#include "KivKit/Runtime/KitClock.h"
#include "Platform/Log.h"
#include "Platform/X11Connection.h"

#include <QMessageBox>

#include <cmath>

bool EditorWindowController::confirmQuit()
{
    // From the answer on: the time the user waits for the program to let go.
    double started = KitClock::system().now();
    const QList<EditorWindowController*> editors = openEditors();
    for (EditorWindowController* editor : editors)
        editor->canvasAccess->endTextEditing();
    QList<EditorWindowController*> edited;
    for (EditorWindowController* editor : editors) {
        if (editor->document->documentURL() && editor->document->isDirty())
            edited.append(editor);
    }
    if (!edited.isEmpty()) {
        std::unique_ptr<QMessageBox> prompt = makeQuitPrompt(int(edited.size()));
        const EditorPromptAnswer answer = runPrompt(*prompt);
        started = KitClock::system().now();
        switch (answer) {
        case EditorPromptAnswer::cancel:
            return false;
        case EditorPromptAnswer::dontSave:
            break;
        case EditorPromptAnswer::save: {
            // The packages are written side by side on workers while the quit goes on, and the
            // process waits for them before it ends (finishQuitWrites). Each one's draft is
            // brought up to date first and kept until its package is whole.
            EditorDrafts& drafts = EditorDrafts::shared();
            for (EditorWindowController* editor : std::as_const(edited)) {
                const EditorDocumentPtr& doc = editor->document;
                drafts.autosave(editor);
                QuitPackageWrites::shared().start(
                    doc->makeSaveSnapshot(), *doc->documentURL(), drafts.draftURL(editor));
                doc->markClean();
                if (doc->onChange)
                    doc->onChange();
                editor->delivered = editor->editorModel->tick();
            }
            break;
        }
        }
    }
    leaveOpenCapturesForHistory();
    EditorDrafts::shared().stop(QuitPackageWrites::shared().drafts());
    qCInfo(lcEditor).noquote() << QStringLiteral("quit: the editors let go %1 ms after the answer")
                                      .arg(std::lround((KitClock::system().now() - started) * 1000));
    return true;
}

void EditorWindowController::leaveOpenCapturesForHistory()
{
    finishClosingJobs();
    PendingHistory& pending = PendingHistory::shared();
    const bool folderReady = pending.prepareFolder();
    EditorDrafts& drafts = EditorDrafts::shared();
    QList<std::pair<EditorWindowController*, HistoryJob>> now;
    for (EditorWindowController* editor : openEditors()) {
        std::optional<HistoryJob> job = editor->makeHistoryJob();
        if (!job)
            continue;
        editor->delivered = editor->editorModel->tick();
        const std::optional<QString> url = folderReady ? pending.packageURL(job->id) : std::nullopt;
        if (!url) {
            // Nowhere to leave it: the history takes it now, whatever that costs.
            now.append({ editor, std::move(*job) });
            continue;
        }
        // The package holds the capture's own pixels and annotations; the render waits for the
        // next launch. (Pixels stored uncompressed were slower here: the disk's time for four
        // times the bytes outweighs the encoder's.) Its base is linked from the capture's draft,
        // which was written soon after the window opened: the write waits for its own draft still
        // on its way (not for the others) rather than encode the same pixels beside it. Should the
        // write fail, the history takes the render before the end.
        const auto record = Kiv::shared().recordHistory;
        const std::optional<QString> draft = drafts.draftURL(editor);
        QuitPackageWrites::shared().start(
            editor->document->makeSaveSnapshot(), *url, draft, EditorDocument::FilePermissions::ownerOnly,
            [job = std::move(*job), record] {
                if (record)
                    record(job.run());
            },
            [draft] {
                if (draft)
                    EditorDrafts::shared().waitForDraft(*draft);
            });
    }
    const auto record = Kiv::shared().recordHistory;
    for (const auto& [editor, job] : std::as_const(now)) {
        if (record)
            record(job.run());
    }
}

void EditorWindowController::finishQuitWrites()
{
    // Shots this launch was still filing from an earlier quit wait for the next one.
    PendingHistory::shared().stop();
    QuitPackageWrites& writes = QuitPackageWrites::shared();
    if (writes.isEmpty())
        return;
    const double started = KitClock::system().now();
    // Nothing of ours stays on the screen while the process waits.
    for (EditorWindowController* editor : openEditors()) {
        if (editor->editorWindow)
            editor->editorWindow->hide();
    }
    X11Connection::sync();
    QStringList failed;
    const QList<QuitPackageWrites::Outcome> outcomes = writes.finish();
    const double written = KitClock::system().now();
    for (const QuitPackageWrites::Outcome& outcome : outcomes) {
        if (!outcome.error)
            continue;
        // Its draft stays: the next launch offers the work back.
        qCWarning(lcEditor).noquote() << QStringLiteral("KivEditor: %1 not saved at quit: %2")
                                             .arg(outcome.destination, outcome.error->description());
        if (outcome.draft)
            failed.append(*outcome.draft);
    }
    EditorDrafts& drafts = EditorDrafts::shared();
    drafts.stop(failed);
    drafts.flush();
    // Where the wait goes: the packages, or autosaved drafts still being written when the quit came.
    const double end = KitClock::system().now();
    qCInfo(lcEditor).noquote() << QStringLiteral(
        "quit: %1 packages written, waited for %2 ms at the end (packages %3 ms, drafts %4 ms)")
                                      .arg(outcomes.size())
                                      .arg(std::lround((end - started) * 1000))
                                      .arg(std::lround((written - started) * 1000))
                                      .arg(std::lround((end - written) * 1000));
}
