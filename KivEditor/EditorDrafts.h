#pragma once

#include "KivEditor/EditorDocument.h"
#include "KivEditor/EditorDraftWindow.h"
#include "Platform/SerialQueue.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QMessageBox;

// Autosaves the open editor windows as draft packages in the data folder, so that annotations
// survive a crash, and offers them back at the next launch. Main thread; file work runs on the
// serial queue "app.olvenna.vantle.drafts". Drafts are private: they hold the original pixels.
class EditorDrafts : public QObject {
    Q_OBJECT
public:
    static EditorDrafts& shared();

    // A service whose data folder comes from `dataFolder` (none: unknown, nothing is written).
    explicit EditorDrafts(std::function<std::optional<QString>()> dataFolder, QObject* parent = nullptr);
    ~EditorDrafts() override;

    // Filled by the editor window: the open windows in opening order, and opening a document in
    // a new window.
    std::function<QList<EditorDraftWindow*>()> openEditors;
    std::function<void(const EditorDocumentPtr&)> present;
    // Runs the restore prompt and returns true for Restore; replaceable so that tests answer it.
    std::function<bool(QMessageBox&)> runPrompt;

    void start();
    void discard(EditorDraftWindow* window);
    // Ends the autosave and removes every draft but `keep` (drafts of work still being written
    // elsewhere). Without any to keep, the removal is done when this returns; otherwise it is
    // queued after the writes before it (`flush` waits for it).
    void stop(const QStringList& keep = {});
    // The drafts waiting to be offered, oldest first. What a write killed half-way left in the
    // folder is removed first: it is never a draft.
    QStringList pendingDrafts();
    void offerRestore();

    // The restore prompt for `count` drafts, in the interface language.
    static std::unique_ptr<QMessageBox> makePrompt(int count);
    // The document of a draft read from `url`, as the unsaved shot it was drafted for.
    static EditorDocumentPtr asDraftedShot(const EditorDocumentPtr& read, const QString& url);

    // One autosave pass (the timer's action).
    void timerFired();
    void autosave(EditorDraftWindow* window);
    // Autosaves a window that just opened after `firstDraftDelay`, rather than at the next pass:
    // a kill meanwhile loses nothing, and later drafts and the package a quit leaves for the
    // history link its encoded base instead of encoding the pixels again.
    void autosaveSoon(EditorDraftWindow* window);
    std::optional<QString> draftsFolder() const;
    std::optional<QString> draftURL(EditorDraftWindow* window) const;
    // Waits until every queued write and removal has finished.
    void flush();
    // Waits until the writes of the draft at `url` queued so far have finished (none: returns at
    // once), not for the other drafts' writes. Any thread.
    void waitForDraft(const QString& url);

    bool isRunning() const { return timer != nullptr; }
    double interval = 10;
    double firstDraftDelay = 1;

private:
    // Writes the draft; once it is written, removes `replaces` (the draft this one takes over
    // from; empty for none).
    void writeDraft(const EditorDocument::SaveSnapshot& snapshot, const QString& url,
        EditorDraftWindow* window, int tick, const QString& replaces);
    // Autosaves a restored window now; the draft it came from goes once that write is done.
    void takeOver(EditorDraftWindow* window, const QString& restoredFrom);
    // Removes the draft the window was restored from, when one still waits.
    void dropPredecessor(EditorDraftWindow* window);
    void deleteDraft(const QString& url);
    void setAside(const QString& url);

    // The drafts with writes queued and not yet finished, by URL.
    struct Writing {
        std::mutex mutex;
        std::condition_variable finished;
        QHash<QString, int> urls;
    };

    std::function<std::optional<QString>()> dataFolder;
    std::shared_ptr<Writing> writing = std::make_shared<Writing>();
    SerialQueue queue { QStringLiteral("app.olvenna.vantle.drafts") };
    QPointer<QTimer> timer;
    QHash<EditorDraftWindow*, int> written;
    // Restored windows whose old draft stays until their own is written.
    QHash<EditorDraftWindow*, QString> predecessors;
};
