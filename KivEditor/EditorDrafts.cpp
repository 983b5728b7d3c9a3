/*
 * Keeps a draft package on disk for every open editor window whose work would otherwise be lost,
 * and removes it once that work is saved, delivered or discarded. A timer pass hands each open
 * window to autosave, which compares ticks and then queues either a write or a delete. The written
 * and predecessors maps are changed outside the drafts queue: a queued block posts its outcome
 * back through MainQueue. Disk work runs on that queue in the order it was asked for, so a delete
 * follows the writes before it. The counts in writing, under their own mutex, let waitForDraft
 * block until one path is done.
 */
#include "KivEditor/EditorDrafts.h"

#include "KivKit/Settings/AppSettings.h"
#include "Platform/ContainedFile.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"
#include "Platform/ProcessEnd.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>

#include <sys/stat.h>

EditorDrafts& EditorDrafts::shared()
{
    static EditorDrafts* instance = [] {
        auto* made = new EditorDrafts([] { return AppSettings::appSupportDirectory(); });
        // Never destroyed: the drafts on their way are finished before the process ends.
        ProcessEnd::add(ProcessEnd::Stage::writes, [made] { made->flush(); });
        return made;
    }();
    return *instance;
}

EditorDrafts::EditorDrafts(std::function<std::optional<QString>()> dataFolder, QObject* parent)
    : QObject(parent)
    , dataFolder(std::move(dataFolder))
{ }

EditorDrafts::~EditorDrafts()
{
    // Queued blocks finish first; what they post to the main queue afterwards finds the QPointer
    // null and does nothing.
    queue.flush();
}

std::optional<QString> EditorDrafts::draftsFolder() const
{
    const auto folder = dataFolder ? dataFolder() : std::nullopt;
    // A relative path would resolve against the working directory, and stop may remove the whole
    // folder found here.
    if (!folder || folder->isEmpty() || QDir::isRelativePath(*folder))
        return std::nullopt;
    return QDir(*folder).filePath(QStringLiteral("Drafts"));
}

std::optional<QString> EditorDrafts::draftURL(EditorDraftWindow* window) const
{
    const auto folder = draftsFolder();
    if (!folder)
        return std::nullopt;
    // Named by the shot's id, so later drafts of a window replace the earlier one at the same
    // path.
    return QDir(*folder).filePath(uuidText(window->editorDocument()->shot()->id) + QStringLiteral(".vantle"));
}

void EditorDrafts::start()
{
    // A timer that is set also means drafts are running: autosaveSoon checks it, and timerFired
    // clears it once no editor is open, so start must be called again after that.
    if (timer)
        return;
    timer = new QTimer(this);
    timer->setInterval(static_cast<int>(interval * 1000));
    timer->setTimerType(Qt::CoarseTimer);
    connect(timer, &QTimer::timeout, this, &EditorDrafts::timerFired);
    timer->start();
}

void EditorDrafts::timerFired()
{
    const QList<EditorDraftWindow*> windows = openEditors ? openEditors() : QList<EditorDraftWindow*> {};
    if (windows.isEmpty()) {
        // This runs inside the timer's own signal, so the timer may not be deleted directly.
        if (timer)
            timer->deleteLater();
        timer = nullptr;
        return;
    }
    for (EditorDraftWindow* window : windows)
        autosave(window);
}

void EditorDrafts::autosaveSoon(EditorDraftWindow* window)
{
    QTimer::singleShot(static_cast<int>(firstDraftDelay * 1000), this, [this, window] {
        // Only a window still open, while the drafts run (a quit stops them).
        const QList<EditorDraftWindow*> windows = openEditors ? openEditors() : QList<EditorDraftWindow*> {};
        // The window may be gone by now: its pointer is only compared with the open ones before
        // autosave uses it.
        if (timer && windows.contains(window))
            autosave(window);
    });
}

void EditorDrafts::autosave(EditorDraftWindow* window)
{
    const EditorDocumentPtr document = window->editorDocument();
    const int tick = window->modelTick();
    const bool changedSinceDelivery = !window->deliveredTick() || *window->deliveredTick() != tick;
    bool wanted;
    // A document with a URL needs a draft while dirty, whatever was delivered. Without one,
    // delivery at the current tick is enough: delivered at 5 and now at 6 counts as changed. A
    // shot that came from a file also has to be dirty.
    if (document->documentURL())
        wanted = document->isDirty();
    else if (!changedSinceDelivery)
        wanted = false;
    else
        wanted = !document->shot()->fileURL || document->isDirty();

    if (wanted) {
        const auto found = written.constFind(window);
        if (found != written.constEnd() && *found == tick)
            return;
        const auto url = draftURL(window);
        if (!url)
            return;
        // Recorded before the write has run, so the next pass at the same tick queues no second
        // one; a failed write takes the entry out again.
        written.insert(window, tick);
        writeDraft(document->makeSaveSnapshot(), *url, window, tick, predecessors.value(window));
        return;
    }
    dropPredecessor(window);
    if (!written.remove(window))
        return;
    if (const auto url = draftURL(window))
        deleteDraft(*url);
}

void EditorDrafts::dropPredecessor(EditorDraftWindow* window)
{
    const auto found = predecessors.constFind(window);
    if (found == predecessors.constEnd())
        return;
    // Queued before the erase, which ends the life of the string that found points at.
    deleteDraft(*found);
    predecessors.erase(found);
}

void EditorDrafts::writeDraft(const EditorDocument::SaveSnapshot& snapshot, const QString& url,
    EditorDraftWindow* window, int tick, const QString& replaces)
{
    QPointer<EditorDrafts> self(this);
    {
        std::lock_guard lock(writing->mutex);
        // Counted before queueing, so a waitForDraft called right after sees it. Two pending
        // writes to one path make 2, and the path leaves the map only when the second ends.
        ++writing->urls[url];
    }
    queue.async([self, snapshot, url, window, tick, replaces, writing = writing] {
        // Runs on every return, so a failed write releases its waiters too.
        const auto finished = qScopeGuard([&writing, &url] {
            {
                std::lock_guard lock(writing->mutex);
                if (--writing->urls[url] == 0)
                    writing->urls.remove(url);
            }
            writing->finished.notify_all();
        });
        // The result of mkdir is ignored: the folder usually exists already, and a real failure
        // surfaces as the error of writePackage.
        const QString folder = QFileInfo(url).absolutePath();
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
        const auto error
            = EditorDocument::writePackage(snapshot, url, EditorDocument::FilePermissions::ownerOnly);
        if (!error) {
            if (replaces.isEmpty())
                return;
            // When both paths are equal, the write has already replaced the old draft, and
            // removing it would delete the new one.
            if (replaces != url)
                ContainedFile::removeFolder(replaces);
            MainQueue::async([self, window, replaces] {
                if (self && self->predecessors.value(window) == replaces)
                    self->predecessors.remove(window);
            });
            return;
        }
        qCWarning(lcEditor).noquote()
            << QStringLiteral("KivEditor: draft not written: ") + error->description();
        // Forget the write, so that the next pass tries again.
        MainQueue::async([self, window, tick] {
            // If tick 7 fails after 8 was recorded, the entry for 8 stays.
            if (self && self->written.value(window, -1) == tick)
                self->written.remove(window);
        });
    });
}

void EditorDrafts::takeOver(EditorDraftWindow* window, const QString& restoredFrom)
{
    // The old draft stays until a draft of the window is written, or the window delivers its work.
    predecessors.insert(window, restoredFrom);
    // Without this, an entry at the same tick would make autosave return before writing.
    written.remove(window);
    autosave(window);
}

void EditorDrafts::deleteDraft(const QString& url)
{
    queue.async([url] { ContainedFile::removeFolder(url); });
}

void EditorDrafts::discard(EditorDraftWindow* window)
{
    dropPredecessor(window);
    if (!written.remove(window))
        return;
    if (const auto url = draftURL(window))
        deleteDraft(*url);
}

void EditorDrafts::stop(const QStringList& keep)
{
    written.clear();
    predecessors.clear();
    if (timer)
        timer->deleteLater();
    timer = nullptr;
    const auto folder = draftsFolder();
    if (keep.isEmpty()) {
        // Waits, so the folder is dealt with before stop returns; the branch that keeps drafts
        // only queues its work.
        queue.sync([folder] {
            // Only the data folder's own "Drafts", never through a link.
            if (folder)
                ContainedFile::removeFolder(*folder);
        });
        return;
    }
    QSet<QString> kept;
    // Compared by file name alone, so another spelling of the folder's path still matches.
    for (const QString& url : keep)
        kept.insert(QFileInfo(url).fileName());
    // After the writes queued before: the drafts kept may still be on their way.
    queue.async([folder, kept] {
        if (!folder || QFileInfo(*folder).isSymLink())
            return;
        const QFileInfoList entries = QDir(*folder).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
        for (const QFileInfo& entry : entries) {
            if (kept.contains(entry.fileName()))
                continue;
            // A link is removed itself, not the folder it points at.
            if (entry.isDir() && !entry.isSymLink())
                ContainedFile::removeFolder(entry.absoluteFilePath());
            else
                QFile::remove(entry.absoluteFilePath());
        }
    });
}

void EditorDrafts::flush()
{
    queue.flush();
}

void EditorDrafts::waitForDraft(const QString& url)
{
    std::unique_lock lock(writing->mutex);
    // Returns at once when nothing is pending for the path. The end of the wait means the write
    // finished, not that it succeeded.
    writing->finished.wait(lock, [&] { return !writing->urls.contains(url); });
}

QStringList EditorDrafts::pendingDrafts()
{
    const auto folder = draftsFolder();
    if (!folder)
        return {};
    const QFileInfo folderInfo(*folder);
    if (folderInfo.isSymLink() || !folderInfo.isDir())
        return {};
    // On the drafts queue, so that no write of this process is between its steps.
    queue.sync([&folder] { EditorDocument::removeLeftoverStaging(*folder); });
    QFileInfoList entries
        = QDir(*folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    // Hidden names are never drafts: a package being written (or left half-written) has one.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                      [](const QFileInfo& info) {
                          return info.suffix() != QStringLiteral("vantle")
                              || info.completeBaseName().isEmpty()
                              || info.fileName().startsWith(QLatin1Char('.'));
                      }),
        entries.end());
    const auto date = [](const QFileInfo& info) {
        const QDateTime modified = info.lastModified();
        // A file without a valid time sorts as the oldest; the list runs from oldest to newest.
        return modified.isValid() ? modified.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    };
    std::stable_sort(entries.begin(), entries.end(),
        [&](const QFileInfo& a, const QFileInfo& b) { return date(a) < date(b); });
    QStringList paths;
    for (const QFileInfo& info : std::as_const(entries))
        paths.append(info.absoluteFilePath());
    return paths;
}
