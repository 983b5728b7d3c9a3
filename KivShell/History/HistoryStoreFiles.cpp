// The files behind history entries: finding, opening, revealing and copying them, and the new
// path of a renamed file.
#include "HistoryStore.h"

#include "KivEditor/EditorDocument.h"
#include "KivKit/Files/FileViewer.h"
#include "KivShell/History/HistoryDatabase.h"
#include "KivShell/History/SQLiteDB.h"

#include "KivKit/Clipboard/Clipboard.h"
#include "KivKit/Image/ImageCodec.h"
#include "KivKit/Kiv.h"
#include "KivKit/Notifications.h"
#include "Platform/MainQueue.h"
#include "Platform/NotificationCenter.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

std::optional<QString> HistoryStore::resolvedFile(const HistoryEntry& entry) const
{
    // Security-scoped bookmarks do not exist on this platform, so a stored bookmark never
    // resolves and the stored path decides.
    if (entry.fileURL && !entry.fileURL->isEmpty() && QFileInfo::exists(*entry.fileURL))
        return entry.fileURL;
    return std::nullopt;
}

bool HistoryStore::open(const HistoryEntry& entry) const
{
    const std::optional<QString> file = resolvedFile(entry);
    if (!file)
        return false;
    // Read on a worker: the file may have been replaced by anything since, and a large picture
    // takes seconds to decode.
    GlobalQueue::async([entry, file = *file] {
        ShotPtr shot = shotOf(entry, file);
        MainQueue::async([shot = std::move(shot), file] {
            // A document package is a home of its own, and a file that holds no image is reported
            // by the editor's file road.
            const auto openEditor = Kiv::shared().openEditor;
            if (!shot || !openEditor) {
                if (const auto openFile = Kiv::shared().openFile)
                    openFile(file);
                return;
            }
            openEditor(shot);
        });
    });
    return true;
}

ShotPtr HistoryStore::shotOf(const HistoryEntry& entry, const QString& file)
{
    if (QFileInfo(file).suffix().compare(QLatin1String("vantle"), Qt::CaseInsensitive) == 0)
        return nullptr;
    const QUuid id = QUuid::fromString(entry.id);
    if (id.isNull())
        return nullptr;
    const ShotPtr read = EditorDocument::shotFromImageFile(file);
    if (!read)
        return nullptr;
    // The row's shot again, not a new one made from its file: delivered again it updates its own
    // row, and its file name keeps the capture's date, application and window. A private copy is
    // the history's own file, never the shot's: the shot is unsaved.
    ShotContext context;
    context.appName = entry.appName;
    context.windowTitle = entry.windowTitle;
    context.url = entry.sourceURL;
    return std::make_shared<Shot>(read->image, read->scale, entry.date.toLocalTime(), context, std::nullopt,
        entry.isPrivateCopy ? std::nullopt : std::optional<QString>(file), read->hasAlpha, id);
}

bool HistoryStore::reveal(const HistoryEntry& entry) const
{
    const std::optional<QString> file = resolvedFile(entry);
    if (!file)
        return false;
    FileViewer::showFile(*file);
    return true;
}

bool HistoryStore::copy(const HistoryEntry& entry) const
{
    const std::optional<QString> file = resolvedFile(entry);
    if (!file)
        return false;
    // A file that holds no readable image copies nothing, and says so.
    const std::optional<QImage> image = ImageCodec::decodeFile(*file);
    if (!image)
        return false;
    const QScreen* screen = QGuiApplication::primaryScreen();
    Clipboard::copyImage(*image, screen ? screen->devicePixelRatio() : 2.0);
    return true;
}

void HistoryStore::updatePath(const QString& id, const QString& newFile)
{
    const QString upperId = id.toUpper();
    queue.async([this, upperId, newFile] {
        if (!db || !writable)
            return;
        db->run(QStringLiteral(
                    "UPDATE shots SET path=?, bookmark=COALESCE(?, bookmark) WHERE id=? AND private=0"),
            { SQLiteDB::Value::text(newFile), SQLiteDB::Value::null(), SQLiteDB::Value::text(upperId) });
        const QList<HistoryEntry> entries = HistoryDatabase::readRecent(*db, recentLimit);
        onMain([this, entries] {
            recentEntries = entries;
            NotificationCenter::defaultCenter().post(KivShellHistoryDidChange);
        });
    });
}

QString HistoryStore::privateCopyFile(const QString& id) const
{
    return HistoryRecorder::recentFolder(dir) + QLatin1Char('/') + id.toUpper() + QStringLiteral(".png");
}
