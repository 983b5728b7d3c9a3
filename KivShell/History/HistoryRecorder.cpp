#include "HistoryRecorder.h"

#include "KivShell/History/HistoryDatabase.h"

#include "KivKit/Image/ImageCodec.h"
#include "Platform/AtomicFile.h"
#include "Platform/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

namespace HistoryRecorder {

using Value = SQLiteDB::Value;

namespace {

// Writes the private copy of an unsaved shot; the reason when it could not be written.
std::optional<QString> writePrivateCopy(const QString& path, const HistoryRecord& record)
{
    const std::optional<QByteArray> png = ImageCodec::pngData(record.image, 72.0 * record.scale);
    if (!png)
        return QStringLiteral("the image could not be encoded");
    if (!AtomicFile::write(path, *png, AtomicFile::OwnerOnly))
        return QStringLiteral("the file could not be written");
    // The copy carries the time the shot was taken, not the time it was filed: an editor opening
    // it dates and names the shot by its file.
    if (record.date > 0) {
        QFile copy(path);
        if (!copy.open(QIODevice::ReadWrite)
            || !copy.setFileTime(QDateTime::fromMSecsSinceEpoch(qint64(record.date * 1000)),
                QFileDevice::FileModificationTime))
            qCWarning(lcHistory).noquote()
                << QStringLiteral("KivShell: private copy left undated: ") + copy.errorString();
    }
    return std::nullopt;
}

void writeThumbnail(const QString& path, const QImage& image)
{
    const QSize size = thumbnailSize(image.size());
    const QImage small
        = size == image.size() ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (const std::optional<QByteArray> jpeg = ImageCodec::jpegData(small, 0.75, 72.0))
        (void)AtomicFile::write(path, *jpeg, AtomicFile::OwnerOnly);
}

// Drops the files of private copies beyond the newest `privateKeep`; their rows stay with their
// thumbnails. The row forgets the file before the file goes, so a row never names a missing file.
void limitPrivateCopies(SQLiteDB& db)
{
    const SQLiteDB::Rows rows = db.query(
        QStringLiteral("SELECT id, path FROM shots WHERE private=1 ORDER BY date DESC LIMIT -1 OFFSET ?"),
        { Value::integer(privateKeep) });
    for (const SQLiteDB::Row& row : rows) {
        const std::optional<QString> id = row.value(QStringLiteral("id")).asText();
        const std::optional<QString> path = row.value(QStringLiteral("path")).asText();
        if (!id || !path)
            continue;
        if (db.run(QStringLiteral("UPDATE shots SET path=NULL WHERE id=?"), { Value::text(*id) }))
            QFile::remove(*path);
    }
}

} // namespace

QString thumbsFolder(const QString& dir)
{
    return dir + QStringLiteral("/Thumbs");
}

QString recentFolder(const QString& dir)
{
    return dir + QStringLiteral("/Recent");
}

QSize thumbnailSize(const QSize& imageSize)
{
    const qint64 width = imageSize.width();
    const qint64 height = imageSize.height();
    const qint64 longer = std::max(width, height);
    if (longer <= thumbnailSide)
        return imageSize;
    return QSize(static_cast<int>(std::max<qint64>(1, width * thumbnailSide / longer)),
        static_cast<int>(std::max<qint64>(1, height * thumbnailSide / longer)));
}

Outcome write(SQLiteDB& db, bool hasFTS, const QString& dir, const HistoryRecord& record)
{
    Outcome outcome;

    // 1. The image file: the saved file, or a private copy in "Recent".
    std::optional<QString> imagePath = record.savedFile;
    if (!imagePath) {
        const QString privatePath = recentFolder(dir) + '/' + record.id + QStringLiteral(".png");
        outcome.privateCopyError = writePrivateCopy(privatePath, record);
        // An earlier copy of the same shot is still a good file; without any, the row names none.
        if (!outcome.privateCopyError || QFileInfo(privatePath).isFile())
            imagePath = privatePath;
    }

    // 2. The thumbnail.
    outcome.thumbnailPath = thumbsFolder(dir) + '/' + record.id + QStringLiteral(".jpg");
    outcome.thumbnailReplaced = QFileInfo::exists(outcome.thumbnailPath);
    writeThumbnail(outcome.thumbnailPath, record.image);

    // 3. A saved shot no longer needs its private copy (removed once the row names the saved file).
    std::optional<QString> oldPrivateCopy;
    if (record.savedFile) {
        const SQLiteDB::Rows rows = db.query(
            QStringLiteral("SELECT path FROM shots WHERE id=? AND private=1"), { Value::text(record.id) });
        if (!rows.isEmpty())
            oldPrivateCopy = rows.first().value(QStringLiteral("path")).asText();
    }

    // 4–5. The row; a second recording keeps the date, context, thumbnail, indexed flag and bookmark.
    const bool annotated
        = record.savedFile && QFileInfo(*record.savedFile).suffix().toLower() == QLatin1String("vantle");
    outcome.written = db.run(
        QStringLiteral(
            "INSERT INTO shots(id, path, thumb, date, app, window, url, w, h, annotated, indexed, private, "
            "bookmark) VALUES(?,?,?,?,?,?,?,?,?,?,0,?,?)\n"
            "ON CONFLICT(id) DO UPDATE SET path=excluded.path, annotated=excluded.annotated, "
            "private=excluded.private, w=excluded.w, h=excluded.h, bookmark=COALESCE(excluded.bookmark, "
            "shots.bookmark)"),
        { Value::text(record.id), Value::optionalText(imagePath), Value::text(outcome.thumbnailPath),
            Value::real(record.date), Value::optionalText(record.appName),
            Value::optionalText(record.windowTitle), Value::optionalText(record.url),
            Value::integer(record.image.width()), Value::integer(record.image.height()),
            Value::integer(annotated ? 1 : 0), Value::integer(record.savedFile ? 0 : 1),
            record.bookmark ? Value::blob(*record.bookmark) : Value::null() });
    if (outcome.written && oldPrivateCopy && oldPrivateCopy != record.savedFile)
        QFile::remove(*oldPrivateCopy);

    // 6. The text row, keeping recognised text.
    outcome.body = HistoryDatabase::rewriteTextRow(db, hasFTS, record.id, record.appName, record.windowTitle);

    // 7. At most `privateKeep` private copies.
    limitPrivateCopies(db);
    return outcome;
}

int restorePrivateCopies(SQLiteDB& db, bool hasFTS, const QString& dir)
{
    int restored = 0;
    const QString folder = recentFolder(dir);
    const QStringList names = QDir(folder).entryList({ QStringLiteral("*.png") }, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const QString id = name.chopped(4);
        // Only files named by a shot id are ours.
        if (QUuid::fromString(id).isNull() || id != id.toUpper() || HistoryDatabase::rowidOf(db, id))
            continue;
        const QString path = folder + '/' + name;
        const QFileInfo info(path);
        if (info.isSymLink())
            continue;
        const std::optional<QImage> image = ImageCodec::decodeFile(path);
        if (!image)
            continue;
        const QString thumbnail = thumbsFolder(dir) + '/' + id + QStringLiteral(".jpg");
        writeThumbnail(thumbnail, *image);
        const bool written = db.run(
            QStringLiteral("INSERT INTO shots(id, path, thumb, date, w, h, annotated, indexed, private) "
                           "VALUES(?,?,?,?,?,?,0,0,1)"),
            { Value::text(id), Value::text(path), Value::text(thumbnail),
                Value::real(static_cast<double>(info.lastModified().toMSecsSinceEpoch()) / 1000.0),
                Value::integer(image->width()), Value::integer(image->height()) });
        if (!written)
            continue;
        HistoryDatabase::rewriteTextRow(db, hasFTS, id, std::nullopt, std::nullopt);
        ++restored;
    }
    return restored;
}

} // namespace HistoryRecorder
