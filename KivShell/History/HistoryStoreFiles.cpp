// The files behind history entries: finding, opening, revealing and copying them, and the new
// path of a renamed file.
#include "HistoryStore.h"

#include "KivKit/FileViewer.h"
#include "KivShell/History/HistoryDatabase.h"
#include "KivShell/History/SQLiteDB.h"

#include "KivKit/Clipboard.h"
#include "KivKit/ImageCodec.h"
#include "KivKit/Kiv.h"
#include "KivKit/Notifications.h"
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
    const auto openFile = Kiv::shared().openFile;
    openFile(*file);
    return true;
}

bool HistoryStore::reveal(const HistoryEntry& entry) const
{
    const std::optional<QString> file = resolvedFile(entry);
    if (!file)
        return false;
    FileViewer::reveal(*file);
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
