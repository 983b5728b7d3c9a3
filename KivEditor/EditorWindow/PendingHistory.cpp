/*
 * Files into the history the shots that an earlier quit left as packages in a folder of their own.
 * recordAll lists them oldest first; a worker then reads, renders and records them one by one,
 * removing a package after it is recorded unless written denies it. Packages that fail stay on
 * disk and are reported in one toast at the end. The worker and this object share a Run, through
 * which stop() flags the end and waits out the package in progress.
 */
#include "KivEditor/EditorWindow/PendingHistory.h"

#include "KivEditor/EditorDrafts.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/ContainedFile.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"
#include "Platform/StandardFolders.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <mutex>

// Owned by both sides, so the worker's copy stays valid after this object is gone or has begun
// another run.
struct PendingHistory::Run {
    // Held while a package is recorded, so that stop() returns between packages, never inside one.
    std::mutex mutex;
    std::atomic<bool> stopped { false };
};

PendingHistory& PendingHistory::shared()
{
    // Never deleted, so no destructor runs at exit: stop() has to be called explicitly before the
    // process ends.
    static PendingHistory* instance = new PendingHistory([] { return AppSettings::appSupportDirectory(); });
    return *instance;
}

PendingHistory::PendingHistory(std::function<std::optional<QString>()> dataFolder)
    : dataFolder(std::move(dataFolder))
{ }

PendingHistory::~PendingHistory()
{
    stop();
}

std::optional<QString> PendingHistory::folder() const
{
    // A relative path is refused, as it would depend on the working directory.
    const auto data = dataFolder ? dataFolder() : std::nullopt;
    if (!data || data->isEmpty() || QDir::isRelativePath(*data))
        return std::nullopt;
    return QDir(*data).filePath(QStringLiteral("Pending History"));
}

bool PendingHistory::prepareFolder() const
{
    const auto path = folder();
    return path && StandardFolders::makePrivateFolder(*path);
}

std::optional<QString> PendingHistory::packageURL(const QUuid& id) const
{
    const auto path = folder();
    if (!path)
        return std::nullopt;
    return QDir(*path).filePath(uuidText(id) + QStringLiteral(".vantle"));
}

QStringList PendingHistory::packages() const
{
    const auto path = folder();
    if (!path)
        return {};
    // isDir follows links, so a link is ruled out separately: packages are deleted after
    // recording, and that must not happen in a folder elsewhere.
    const QFileInfo info(*path);
    if (info.isSymLink() || !info.isDir())
        return {};
    EditorDocument::removeLeftoverStaging(*path);
    QFileInfoList entries = QDir(*path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Only packages named by a shot id are ours; a hidden name is a write that never finished.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                      [](const QFileInfo& entry) {
                          // The whole name before the suffix must parse as an id: "notes.vantle"
                          // is passed over and never deleted.
                          return entry.isSymLink() || entry.suffix() != QStringLiteral("vantle")
                              || !uuidFromText(entry.completeBaseName());
                      }),
        entries.end());
    // Oldest first, so the history receives the shots in the order they were left; equal times
    // keep the listing's order.
    std::stable_sort(entries.begin(), entries.end(),
        [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() < b.lastModified(); });
    QStringList paths;
    for (const QFileInfo& entry : std::as_const(entries))
        paths.append(entry.absoluteFilePath());
    return paths;
}

// record and written are both called on the worker, not on the caller's thread, and with the run's
// mutex held.
void PendingHistory::recordAll(
    std::function<void(const ShotPtr&)> record, std::function<bool(const QUuid&)> written)
{
    const QStringList waiting = packages();
    if (waiting.isEmpty() || !record)
        return;
    // The earlier run is stopped before a new one begins, so two workers do not record side by
    // side. With nothing waiting, the return above leaves a run in progress alone.
    stop();
    run = std::make_shared<Run>();
    // Read here: the renders draw as an export of the editor would at this launch.
    const bool unitPx = AppSettings::shared().measureInPixels();
    const EditorHooks::ExportFilter filter = EditorHooks::shared().exportFilter;
    GlobalQueue::async([run = run, waiting, unitPx, filter, record = std::move(record),
                           written = std::move(written)] {
        int unreadable = 0;
        int unwritten = 0;
        for (const QString& url : waiting) {
            // Taken anew for each package. The flag is tested after the lock: tested before it,
            // stop() could slip in between and return while the worker went on to start a package.
            std::lock_guard lock(run->mutex);
            if (run->stopped)
                return;
            auto read = EditorDocument::readPackage(url);
            if (!std::holds_alternative<EditorDocumentPtr>(read)) {
                qCWarning(lcEditor).noquote()
                    << QStringLiteral("KivEditor: a shot left for the history could not be read: ")
                        + std::get<EditorDocument::FileError>(read).description();
                ++unreadable;
                continue;
            }
            const EditorDocumentPtr document
                = EditorDrafts::asDraftedShot(std::get<EditorDocumentPtr>(read), url);
            RenderSnapshot snapshot = RenderSnapshot::capture(*document, unitPx, std::nullopt);
            snapshot.filter = filter;
            record(EditorWindowController::HistoryJob { snapshot, document->shot()->id }.run());
            // Asked after record, since only then can the shot be there. Without a written
            // function the shot is taken as recorded.
            if (written && !written(document->shot()->id)) {
                qCWarning(lcEditor).noquote() << QStringLiteral(
                    "KivEditor: a shot left for the history was not written; it waits for the next launch");
                ++unwritten;
                continue;
            }
            // Removal comes last: should the process end before it, the package is still there and
            // is recorded again under the same id, rather than lost.
            ContainedFile::removeFolder(url);
        }
        if (unreadable == 0 && unwritten == 0)
            return;
        // A shot missing from the history without a word would look lost: the user learns that it
        // is kept, and where.
        MainQueue::async([unreadable, unwritten] {
            const auto toast = Kiv::shared().toast;
            if (!toast)
                return;
            const auto [title, subtitle] = leftMessage(unreadable, unwritten);
            toast(title, subtitle, KivMood::error);
        });
    });
}

std::pair<QString, QString> PendingHistory::leftMessage(int unreadable, int unwritten)
{
    // With 1 unreadable and 2 unwritten the title speaks of 3 shots, and the subtitle joins the
    // singular sentence for the first with the one about writing. Only the plural title holds a
    // %1, so the count is filled in on that branch alone.
    const int count = unreadable + unwritten;
    const QString title = count == 1
        ? Lang::pick(QStringLiteral("A shot from your last session is not in the History"),
            QStringLiteral("Một ảnh của lần trước chưa có trong Lịch sử"))
        : Lang::pick(QStringLiteral("%1 shots from your last session are not in the History"),
            QStringLiteral("%1 ảnh của lần trước chưa có trong Lịch sử"))
              .arg(count);
    // Short enough for the three lines of a toast.
    QStringList why;
    if (unreadable == 1)
        why << Lang::pick(QStringLiteral("It could not be read and is kept in the folder “Pending History”."),
            QStringLiteral("Không đọc được ảnh; ảnh vẫn được giữ trong thư mục “Pending History”."));
    else if (unreadable > 1)
        why << Lang::pick(
            QStringLiteral("%1 could not be read and are kept in the folder “Pending History”."),
            QStringLiteral("%1 ảnh không đọc được và vẫn được giữ trong thư mục “Pending History”."))
                   .arg(unreadable);
    if (unwritten > 0)
        why << Lang::pick(
            QStringLiteral("The History could not be written; Vantle tries again at the next launch."),
            QStringLiteral("Không ghi được Lịch sử; Vantle sẽ thử lại ở lần mở sau."));
    const QString subtitle = why.join(QLatin1Char(' '));
    return { title, subtitle };
}

// Blocks for as long as the package in progress takes. The mutex is not recursive, so calling this
// from record or written would hang. The run is kept afterwards, and a second call merely sets the
// flag and takes the lock again.
void PendingHistory::stop()
{
    if (!run)
        return;
    // Seen by the worker before its next package, whoever takes the lock first.
    run->stopped = true;
    std::lock_guard lock(run->mutex);
}
