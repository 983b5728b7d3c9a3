#include "KivEditor/EditorWindow/PendingHistory.h"

#include "KivEditor/EditorDrafts.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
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

struct PendingHistory::Run {
    // Held while a package is recorded, so that stop() returns between packages, never inside one.
    std::mutex mutex;
    std::atomic<bool> stopped { false };
};

PendingHistory& PendingHistory::shared()
{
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
    const QFileInfo info(*path);
    if (info.isSymLink() || !info.isDir())
        return {};
    EditorDocument::removeLeftoverStaging(*path);
    QFileInfoList entries = QDir(*path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Only packages named by a shot id are ours; a hidden name is a write that never finished.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                      [](const QFileInfo& entry) {
                          return entry.isSymLink() || entry.suffix() != QStringLiteral("vantle")
                              || !uuidFromText(entry.completeBaseName());
                      }),
        entries.end());
    std::stable_sort(entries.begin(), entries.end(),
        [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() < b.lastModified(); });
    QStringList paths;
    for (const QFileInfo& entry : std::as_const(entries))
        paths.append(entry.absoluteFilePath());
    return paths;
}

void PendingHistory::recordAll(
    std::function<void(const ShotPtr&)> record, std::function<bool(const QUuid&)> written)
{
    const QStringList waiting = packages();
    if (waiting.isEmpty() || !record)
        return;
    stop();
    run = std::make_shared<Run>();
    // Read here: the renders draw as an export of the editor would at this launch.
    const bool unitPx = AppSettings::shared().measureInPixels();
    const EditorHooks::ExportFilter filter = EditorHooks::shared().exportFilter;
    GlobalQueue::async([run = run, waiting, unitPx, filter, record = std::move(record),
                           written = std::move(written)] {
        for (const QString& url : waiting) {
            std::lock_guard lock(run->mutex);
            if (run->stopped)
                return;
            auto read = EditorDocument::readPackage(url);
            if (!std::holds_alternative<EditorDocumentPtr>(read)) {
                qCWarning(lcEditor).noquote()
                    << QStringLiteral("KivEditor: a shot left for the history could not be read: ")
                        + std::get<EditorDocument::FileError>(read).description();
                continue;
            }
            const EditorDocumentPtr document
                = EditorDrafts::asDraftedShot(std::get<EditorDocumentPtr>(read), url);
            RenderSnapshot snapshot = RenderSnapshot::capture(*document, unitPx, std::nullopt);
            snapshot.filter = filter;
            record(EditorWindowController::HistoryJob { snapshot, document->shot()->id }.run());
            if (written && !written(document->shot()->id)) {
                qCWarning(lcEditor).noquote() << QStringLiteral(
                    "KivEditor: a shot left for the history was not written; it waits for the next launch");
                continue;
            }
            ContainedFile::removeFolder(url);
        }
    });
}

void PendingHistory::stop()
{
    if (!run)
        return;
    // Seen by the worker before its next package, whoever takes the lock first.
    run->stopped = true;
    std::lock_guard lock(run->mutex);
}
