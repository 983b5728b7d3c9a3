#include "HistoryRetention.h"

#include "KivShell/History/HistoryDatabase.h"
#include "KivShell/History/HistoryRecorder.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <sys/stat.h>

namespace HistoryRetention {

using Value = SQLiteDB::Value;

namespace {

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The ids of the rows that satisfy the condition; none when the answer may be incomplete.
std::optional<QSet<QString>> idsWhere(SQLiteDB& db, const QString& condition)
{
    const std::optional<SQLiteDB::Rows> rows
        = db.queryChecked(QStringLiteral("SELECT id FROM shots WHERE ") + condition);
    if (!rows)
        return std::nullopt;
    QSet<QString> ids;
    for (const SQLiteDB::Row& row : *rows) {
        if (std::optional<QString> id = row.value(QStringLiteral("id")).asText())
            ids.insert(*id);
    }
    return ids;
}

void sweepFolder(const QString& folder, const QString& extension, const QSet<QString>& keep)
{
    for (const QString& name : entriesOf(folder)) {
        const bool kept = name.endsWith(extension) && keep.contains(name.chopped(extension.size()));
        if (!kept)
            removeEntry(folder + '/' + name);
    }
}

void deleteTextRow(SQLiteDB& db, bool hasFTS, const QString& id, std::optional<qint64> rowid)
{
    if (hasFTS && rowid)
        db.run(QStringLiteral("DELETE FROM shot_text WHERE rowid=?"), { Value::integer(*rowid) });
    else
        db.run(QStringLiteral("DELETE FROM ") + HistoryDatabase::textTable(hasFTS)
                + QStringLiteral(" WHERE id=?"),
            { Value::text(id) });
}

// The files a deleted row leaves: its thumbnail and, for a private copy, its image.
QStringList filesOf(const SQLiteDB::Row& row)
{
    QStringList files;
    if (std::optional<QString> thumb = row.value(QStringLiteral("thumb")).asText())
        files.append(*thumb);
    if (row.value(QStringLiteral("private")).asInteger() == 1) {
        if (std::optional<QString> path = row.value(QStringLiteral("path")).asText())
            files.append(*path);
    }
    return files;
}

} // namespace

void removeEntry(const QString& path)
{
    struct stat st { };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode))
        QDir(path).removeRecursively(); // does not follow links inside
    else
        QFile::remove(path);
}

int prune(SQLiteDB& db, bool hasFTS, double cutoff)
{
    const SQLiteDB::Rows rows
        = db.query(QStringLiteral("SELECT rowid, id, thumb, path, private FROM shots WHERE date < ?"),
            { Value::real(cutoff) });
    if (rows.isEmpty())
        return 0;
    const bool inTransaction = db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    QStringList files;
    for (const SQLiteDB::Row& row : rows) {
        const std::optional<QString> id = row.value(QStringLiteral("id")).asText();
        if (!id)
            continue;
        deleteTextRow(db, hasFTS, *id, row.value(QStringLiteral("rowid")).asInteger());
        if (db.run(QStringLiteral("DELETE FROM shots WHERE id=?"), { Value::text(*id) }))
            files.append(filesOf(row));
    }
    if (inTransaction && !db.exec(QStringLiteral("COMMIT"))) {
        db.exec(QStringLiteral("ROLLBACK"));
        return static_cast<int>(rows.size());
    }
    for (const QString& file : files)
        QFile::remove(file);
    return static_cast<int>(rows.size());
}

void sweepUnreferenced(SQLiteDB& db, const QString& dir)
{
    // "Recent" holds the only copy of unsaved shots: a failed or partial read must delete nothing,
    // and files are matched by the shot id in their name, whatever spelling of the folder the
    // rows were written with.
    const std::optional<QSet<QString>> privateIds
        = idsWhere(db, QStringLiteral("path IS NOT NULL AND private=1"));
    if (!privateIds)
        return;
    const std::optional<QSet<QString>> thumbIds = idsWhere(db, QStringLiteral("thumb IS NOT NULL"));
    if (!thumbIds)
        return;
    sweepFolder(HistoryRecorder::recentFolder(dir), QStringLiteral(".png"), *privateIds);
    sweepFolder(HistoryRecorder::thumbsFolder(dir), QStringLiteral(".jpg"), *thumbIds);
}

void sweepTemporary(const QString& folder, const QDateTime& cutoff)
{
    // The folder is the application's private one: everything in it is ours, exports named by the
    // file-name template as much as "Vantle-" staging files.
    for (const QString& name : entriesOf(folder)) {
        const QString path = folder + '/' + name;
        struct stat st { };
        // An item whose date cannot be read stays.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        if (QDateTime::fromSecsSinceEpoch(st.st_mtime, Qt::UTC) < cutoff)
            removeEntry(path);
    }
}

void remove(SQLiteDB& db, bool hasFTS, const QString& id)
{
    const std::optional<qint64> rowid = HistoryDatabase::rowidOf(db, id);
    const SQLiteDB::Rows rows
        = db.query(QStringLiteral("SELECT path, thumb, private FROM shots WHERE id=?"), { Value::text(id) });
    if (!db.run(QStringLiteral("DELETE FROM shots WHERE id=?"), { Value::text(id) }))
        return;
    deleteTextRow(db, hasFTS, id, rowid);
    for (const SQLiteDB::Row& row : rows) {
        for (const QString& file : filesOf(row))
            QFile::remove(file);
    }
}

bool clearTextIndex(SQLiteDB& db, bool hasFTS)
{
    const bool cleared = db.run(QStringLiteral("UPDATE ") + HistoryDatabase::textTable(hasFTS)
                             + QStringLiteral(" SET body='', fold=''"))
        && db.run(QStringLiteral("UPDATE shots SET indexed=1"));
    if (hasFTS)
        db.exec(QStringLiteral("INSERT INTO shot_text(shot_text) VALUES('optimize')"));
    db.exec(QStringLiteral("VACUUM"));
    return cleared;
}

bool clearHistory(SQLiteDB& db, bool hasFTS, const QString& dir)
{
    const bool cleared = db.run(QStringLiteral("DELETE FROM shots"))
        && db.run(QStringLiteral("DELETE FROM ") + HistoryDatabase::textTable(hasFTS));
    db.exec(QStringLiteral("VACUUM"));
    // Thumbnails and private copies go only with their rows.
    if (!cleared)
        return false;
    for (const QString& folder : { HistoryRecorder::thumbsFolder(dir), HistoryRecorder::recentFolder(dir) }) {
        for (const QString& name : entriesOf(folder))
            removeEntry(folder + '/' + name);
    }
    return true;
}

} // namespace HistoryRetention
