/*
 * Creates, checks, upgrades and queries the SQLite file of the history. createSchema() decides
 * between a full-text table and a plain one, and its answer has to be passed as hasFTS to the
 * functions that touch the text, since it picks the table and the way rows are found. In the
 * full-text form a text row carries the row number of its shot, which migrate() sets up and the
 * later writes keep, so a row is reached by number instead of by a scan over ids. The `fold`
 * column is derived from body and window title and is rewritten with them.
 */
#include "HistoryDatabase.h"

#include "KivShell/History/TextExcerpt.h"
#include "Platform/Log.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace HistoryDatabase {

using Value = SQLiteDB::Value;

namespace {

// Shots, recognised text and thumbnails are private: the file is created owner-only, and SQLite
// gives its journal files the permissions of the database file.
void makeOwnerOnly(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // O_CREAT with this mode makes a new file private from its first moment; the fchmod does the
    // same for a file that was already there with wider permissions. O_NOFOLLOW keeps both away
    // from the target of a link.
    const int fd = ::open(native.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ::fchmod(fd, S_IRUSR | S_IWUSR);
        ::close(fd);
    }
    // Journal files left by an earlier run keep their old permissions, so they are narrowed too,
    // but only when they are regular files.
    for (const char* suffix : { "-wal", "-shm" }) {
        const QByteArray journal = native + suffix;
        struct stat st { };
        if (::lstat(journal.constData(), &st) == 0 && S_ISREG(st.st_mode))
            ::chmod(journal.constData(), S_IRUSR | S_IWUSR);
    }
}

// The text table's columns and options. Prefix indexes of two and three letters answer the short
// words typed first (every search word is a prefix) from one entry each, where without them every
// word that starts so is read and merged, most of the history for two letters.
QString textTableColumns()
{
    // The id is stored but not indexed, so finding a row by id reads through the table; this is
    // why rows are addressed by rowid where possible. Both createSchema() and indexPrefixes()
    // build their table from this text, which keeps the two alike.
    return QStringLiteral("(id UNINDEXED, body, app, window, fold, tokenize = \"")
        + textTokenizer().join(QLatin1Char(' ')) + QStringLiteral("\", prefix = '2 3')");
}

void rollback(SQLiteDB& db)
{
    // The rollback comes first, so that the version is written outside the abandoned transaction
    // and stays. At 1, below currentVersion, the next migrate() runs again.
    db.exec(QStringLiteral("ROLLBACK"));
    db.exec(QStringLiteral("PRAGMA user_version = 1"));
}

} // namespace

QStringList textTokenizer()
{
    // A change here reaches only tables made afterwards: CREATE ... IF NOT EXISTS leaves an
    // existing table with its old tokenizer, and indexPrefixes() rebuilds only tables without
    // prefix indexes.
    return { QStringLiteral("unicode61"), QStringLiteral("remove_diacritics"), QStringLiteral("2") };
}

QString fileName()
{
    return QStringLiteral("history.sqlite");
}

std::unique_ptr<SQLiteDB> openWritable(const QString& folder)
{
    const QString path = folder + '/' + fileName();
    // Must come before SQLite opens the file, which would otherwise create it with the usual,
    // wider permissions. The folder has to exist already.
    makeOwnerOnly(path);
    std::unique_ptr<SQLiteDB> db = SQLiteDB::open(path, false);
    if (db)
        TextExcerpt::install(*db);
    return db;
}

std::unique_ptr<SQLiteDB> openReadOnly(const QString& folder)
{
    // Leaves creating the file and narrowing its permissions to openWritable().
    std::unique_ptr<SQLiteDB> db = SQLiteDB::open(folder + '/' + fileName(), true);
    if (db)
        TextExcerpt::install(*db);
    return db;
}

bool createSchema(SQLiteDB& db, const QString& fullTextModule)
{
    // IF NOT EXISTS leaves an older shots table as it is, even when it lacks a column named here;
    // migrate() adds the missing bookmark column.
    db.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS shots(id TEXT PRIMARY KEY, path TEXT, thumb TEXT, date REAL, app TEXT, "
        "window TEXT, url TEXT,\n"
        "    w INTEGER, h INTEGER, annotated INTEGER DEFAULT 0, indexed INTEGER DEFAULT 0, private INTEGER "
        "DEFAULT 0, bookmark BLOB);\n"
        "CREATE INDEX IF NOT EXISTS shots_date ON shots(date);"));
    // The statement fails when SQLite does not have the module, and that failure is the test for
    // full-text support.
    const bool hasFTS = db.exec(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS shot_text USING ")
        + fullTextModule + textTableColumns());
    if (!hasFTS) {
        qCWarning(lcHistory).noquote()
            << QStringLiteral("KivShell: FTS5 unavailable, falling back to LIKE search");
        db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS shot_text_plain(id TEXT PRIMARY KEY, body TEXT, "
                               "app TEXT, window TEXT, fold TEXT)"));
    }
    return hasFTS;
}

Migration migrate(SQLiteDB& db, bool hasFTS)
{
    const std::optional<SQLiteDB::Rows> version = db.queryChecked(QStringLiteral("PRAGMA user_version"));
    if (!version)
        return Migration::failed;
    // A new database reports version 0, so it passes through the steps below as well, with no text
    // rows to move, and ends at the current version.
    if (!version->isEmpty()
        && version->first().value(QStringLiteral("user_version")).asInteger().value_or(0) >= currentVersion)
        return Migration::alreadyCurrent;

    // Every step or none: a half-done move of the text rows would lose recognised text for good,
    // since those rows are already marked indexed.
    if (!db.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return Migration::failed;

    const std::optional<SQLiteDB::Rows> columns = db.queryChecked(QStringLiteral("PRAGMA table_info(shots)"));
    if (!columns) {
        rollback(db);
        return Migration::failed;
    }
    // ALTER TABLE fails on a column that exists, and tables fresh from createSchema() already have
    // this one, so the columns are looked up first.
    bool hasBookmark = false;
    for (const SQLiteDB::Row& column : *columns)
        hasBookmark
            = hasBookmark || column.value(QStringLiteral("name")).asText() == QStringLiteral("bookmark");
    if (!hasBookmark && !db.exec(QStringLiteral("ALTER TABLE shots ADD COLUMN bookmark BLOB"))) {
        rollback(db);
        return Migration::failed;
    }

    if (hasFTS) {
        // Reads all text rows before the table is emptied, then puts each back under the row
        // number of its shot: text in row 3 that belongs to the shot in row 7 moves to row 7. Text
        // whose shot no longer exists is dropped by the join.
        const std::optional<SQLiteDB::Rows> pairs
            = db.queryChecked(QStringLiteral("SELECT s.rowid AS rid, s.id AS id, t.body AS body, t.app AS "
                                             "app, t.window AS window, t.fold AS fold\n"
                                             "FROM shot_text t JOIN shots s ON s.id = t.id"));
        if (!pairs || !db.run(QStringLiteral("DELETE FROM shot_text"))) {
            rollback(db);
            return Migration::failed;
        }
        for (const SQLiteDB::Row& pair : *pairs) {
            const std::optional<qint64> rid = pair.value(QStringLiteral("rid")).asInteger();
            const std::optional<QString> id = pair.value(QStringLiteral("id")).asText();
            if (!rid || !id)
                continue;
            const auto text = [&](const char* name) { return pair.value(QLatin1String(name)).asText(); };
            const bool inserted
                = db.run(QStringLiteral(
                             "INSERT INTO shot_text(rowid, id, body, app, window, fold) VALUES(?,?,?,?,?,?)"),
                    { Value::integer(*rid), Value::text(*id), Value::text(text("body").value_or(QString())),
                        Value::optionalText(text("app")), Value::optionalText(text("window")),
                        Value::text(text("fold").value_or(QString())) });
            if (!inserted) {
                rollback(db);
                return Migration::failed;
            }
        }
    }

    if (!db.exec(QStringLiteral("PRAGMA user_version = %1").arg(currentVersion))
        || !db.exec(QStringLiteral("COMMIT"))) {
        rollback(db);
        return Migration::failed;
    }
    return Migration::migrated;
}

PrefixIndexes indexPrefixes(SQLiteDB& db, bool hasFTS)
{
    // The plain table has no prefix indexes to add, so there is nothing to do.
    if (!hasFTS)
        return PrefixIndexes::alreadyThere;
    // SQLite keeps the text of the CREATE statement, and the option's name in it tells whether the
    // table was made with the indexes.
    const std::optional<SQLiteDB::Rows> made = db.queryChecked(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'shot_text'"));
    if (!made || made->isEmpty())
        return PrefixIndexes::failed;
    if (made->first()
            .value(QStringLiteral("sql"))
            .asText()
            .value_or(QString())
            .contains(QLatin1String("prefix")))
        return PrefixIndexes::alreadyThere;
    // The options of a full-text table are fixed when it is made: the rows move to a new table
    // with the prefix indexes, in one transaction, ids, texts and row numbers as they were. The
    // version stays: the table answers the same statements, so older builds still read and write it.
    if (!db.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return PrefixIndexes::failed;
    // The chain stops at the first step that fails, the commit included. The rowid is copied by
    // name because SQLite would otherwise number the rows anew and the texts would no longer sit
    // at their shots' numbers.
    const bool moved = db.exec(QStringLiteral("DROP TABLE IF EXISTS shot_text_next"))
        && db.exec(QStringLiteral("CREATE VIRTUAL TABLE shot_text_next USING fts5") + textTableColumns())
        && db.run(QStringLiteral("INSERT INTO shot_text_next(rowid, id, body, app, window, fold) "
                                 "SELECT rowid, id, body, app, window, fold FROM shot_text"))
        && db.exec(QStringLiteral("DROP TABLE shot_text"))
        && db.exec(QStringLiteral("ALTER TABLE shot_text_next RENAME TO shot_text"))
        && db.exec(QStringLiteral("COMMIT"));
    if (!moved) {
        // A plain rollback and not rollback(), which would also set the user version to 1 and make
        // migrate() run again.
        db.exec(QStringLiteral("ROLLBACK"));
        return PrefixIndexes::failed;
    }
    // The whole table went through the journal: every read would look through it until it is
    // written back.
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return PrefixIndexes::added;
}

QString textTable(bool hasFTS)
{
    // The name is only good with the hasFTS that createSchema() returned for this file; the other
    // table may not exist.
    return hasFTS ? QStringLiteral("shot_text") : QStringLiteral("shot_text_plain");
}

QString foldLetters(QString text)
{
    // Unicode gives these two letters no decomposition into a base letter and a mark, so removing
    // marks does not reach them. "Đường" becomes "Dường"; the tokenizer handles the rest. One
    // character replaces one, so positions in the text stay valid.
    text.replace(QChar(0x0111), QLatin1Char('d'));
    text.replace(QChar(0x0110), QLatin1Char('D'));
    return text;
}

QString fold(const QString& body, const std::optional<QString>& windowTitle)
{
    // "đen" with the title "Đà" gives "den Dà"; without a title the space still ends the text. The
    // value has to be rebuilt whenever the body or the title changes, as rewriteTextRow() and
    // storeText() do.
    return foldLetters(body + QLatin1Char(' ') + windowTitle.value_or(QString()));
}

QList<HistoryEntry> readRecent(SQLiteDB& db, int limit)
{
    QList<HistoryEntry> entries;
    // SQLite reads a negative limit as no limit.
    const SQLiteDB::Rows rows
        = db.query(QStringLiteral("SELECT *, NULL AS snip FROM shots ORDER BY date DESC LIMIT ?"),
            { Value::integer(limit) });
    entries.reserve(rows.size());
    for (const SQLiteDB::Row& row : rows) {
        // A row that does not make a valid entry is left out, so the list can be shorter than the
        // limit although older rows exist.
        if (std::optional<HistoryEntry> entry = HistoryEntry::fromRow(row))
            entries.append(std::move(*entry));
    }
    return entries;
}

qint64 readCount(SQLiteDB& db)
{
    const SQLiteDB::Rows rows = db.query(QStringLiteral("SELECT COUNT(*) AS n FROM shots"));
    // COUNT gives one row even for an empty table, so an empty result means that the query failed;
    // that too is reported as 0.
    return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("n")).asInteger().value_or(0);
}

QStringList readAppNames(SQLiteDB& db)
{
    QStringList names;
    // Missing and empty names are left out. The order compares bytes, so "Zed" comes before
    // "kate".
    const SQLiteDB::Rows rows = db.query(
        QStringLiteral("SELECT DISTINCT app FROM shots WHERE app IS NOT NULL AND app <> '' ORDER BY app"));
    for (const SQLiteDB::Row& row : rows) {
        if (std::optional<QString> name = row.value(QStringLiteral("app")).asText())
            names.append(*name);
    }
    return names;
}

std::optional<qint64> dataVersion(SQLiteDB& db)
{
    // The number has meaning only against an earlier one from the same connection, and commits
    // made on this connection do not change it.
    const std::optional<SQLiteDB::Rows> rows = db.queryChecked(QStringLiteral("PRAGMA data_version"));
    if (!rows || rows->isEmpty())
        return std::nullopt;
    return rows->first().value(QStringLiteral("data_version")).asInteger();
}

std::optional<qint64> rowidOf(SQLiteDB& db, const QString& id)
{
    // The table's key is a text, so this is SQLite's implicit row number. VACUUM may renumber such
    // rows, which would separate the shots from the text rows that share their numbers.
    const SQLiteDB::Rows rows
        = db.query(QStringLiteral("SELECT rowid FROM shots WHERE id=?"), { Value::text(id) });
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().value(QStringLiteral("rowid")).asInteger();
}

QString rewriteTextRow(SQLiteDB& db, bool hasFTS, const QString& id, const std::optional<QString>& appName,
    const std::optional<QString>& windowTitle)
{
    const auto bodyOf = [](const SQLiteDB::Rows& rows) {
        return rows.isEmpty() ? QString()
                              : rows.first().value(QStringLiteral("body")).asText().value_or(QString());
    };
    // The quick path needs the full-text form and a known shot; otherwise the row is found by its
    // id below.
    if (const std::optional<qint64> rowid = hasFTS ? rowidOf(db, id) : std::nullopt) {
        // The body is read before the delete, since the new row has to carry it over. When there
        // was no text row, the body is empty and the insert makes the first one.
        const QString body = bodyOf(
            db.query(QStringLiteral("SELECT body FROM shot_text WHERE rowid=?"), { Value::integer(*rowid) }));
        db.run(QStringLiteral("DELETE FROM shot_text WHERE rowid=?"), { Value::integer(*rowid) });
        db.run(
            QStringLiteral("INSERT INTO shot_text(rowid, id, body, app, window, fold) VALUES(?,?,?,?,?,?)"),
            { Value::integer(*rowid), Value::text(id), Value::text(body), Value::optionalText(appName),
                Value::optionalText(windowTitle), Value::text(fold(body, windowTitle)) });
        return body;
    }
    // Serves the plain table, and also the full-text table when the shot has no row in shots and
    // so no number to share.
    const QString table = textTable(hasFTS);
    const QString body = bodyOf(db.query(
        QStringLiteral("SELECT body FROM ") + table + QStringLiteral(" WHERE id=?"), { Value::text(id) }));
    db.run(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE id=?"), { Value::text(id) });
    db.run(QStringLiteral("INSERT INTO ") + table
            + QStringLiteral("(id, body, app, window, fold) VALUES(?,?,?,?,?)"),
        { Value::text(id), Value::text(body), Value::optionalText(appName), Value::optionalText(windowTitle),
            Value::text(fold(body, windowTitle)) });
    return body;
}

bool storeText(SQLiteDB& db, bool hasFTS, const QString& id, const QString& text)
{
    // The stored title is needed because fold covers body and title together; without it the new
    // fold would lose the title's words.
    const auto windowOf = [](const SQLiteDB::Rows& rows) -> std::optional<QString> {
        return rows.isEmpty() ? std::nullopt : rows.first().value(QStringLiteral("window")).asText();
    };
    bool stored = false;
    if (const std::optional<qint64> rowid = hasFTS ? rowidOf(db, id) : std::nullopt) {
        const std::optional<QString> window = windowOf(db.query(
            QStringLiteral("SELECT window FROM shot_text WHERE rowid=?"), { Value::integer(*rowid) }));
        stored = db.run(QStringLiteral("UPDATE shot_text SET body=?, fold=? WHERE rowid=?"),
            { Value::text(text), Value::text(fold(text, window)), Value::integer(*rowid) });
    } else {
        const QString table = textTable(hasFTS);
        const std::optional<QString> window
            = windowOf(db.query(QStringLiteral("SELECT window FROM ") + table + QStringLiteral(" WHERE id=?"),
                { Value::text(id) }));
        stored = db.run(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET body=?, fold=? WHERE id=?"),
            { Value::text(text), Value::text(fold(text, window)), Value::text(id) });
    }
    // A row whose text could not be stored stays unindexed and is tried again later.
    if (!stored)
        return false;
    // Marked only after the text is stored, so an interruption between the two leaves the shot to
    // be tried again.
    return db.run(QStringLiteral("UPDATE shots SET indexed=1 WHERE id=?"), { Value::text(id) });
}

Health check(SQLiteDB& db)
{
    // Only an answer that read the file can call it damaged; a read that failed says nothing
    // about the content.
    const auto failed = [&db] { return db.lastFailureIsTransient() ? Health::unavailable : Health::damaged; };
    // A sound file answers with the single row "ok"; otherwise the rows describe the problems.
    const std::optional<SQLiteDB::Rows> quick = db.queryChecked(QStringLiteral("PRAGMA quick_check"));
    if (!quick)
        return failed();
    if (quick->isEmpty()
        || quick->first().value(QStringLiteral("quick_check")).asText() != QStringLiteral("ok"))
        return Health::damaged;
    const std::optional<SQLiteDB::Rows> tables
        = db.queryChecked(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view')"));
    if (!tables)
        return failed();
    // Tested before the columns, because a database without tables would otherwise be reported as
    // foreign.
    if (tables->isEmpty())
        return Health::empty;
    // For a table that does not exist this gives no rows and no error, so a file without shots
    // ends up as foreign below.
    const std::optional<SQLiteDB::Rows> columns = db.queryChecked(QStringLiteral("PRAGMA table_info(shots)"));
    if (!columns)
        return failed();
    QStringList names;
    for (const SQLiteDB::Row& column : *columns)
        names << column.value(QStringLiteral("name")).asText().value_or(QString());
    // The bookmark column is not demanded: older files lack it until migrate() adds it, and they
    // must still pass as sound.
    for (const char* needed : { "id", "path", "thumb", "date", "private" }) {
        if (!names.contains(QLatin1String(needed)))
            return Health::foreign;
    }
    const std::optional<SQLiteDB::Rows> version = db.queryChecked(QStringLiteral("PRAGMA user_version"));
    if (!version)
        return failed();
    if (version->isEmpty())
        return Health::damaged;
    // Looked at last, so that another program's high version number is not mistaken for a newer
    // history. With currentVersion 2, a 3 is newer, while 0 and 1 are sound and left to migrate().
    const qint64 number = version->first().value(QStringLiteral("user_version")).asInteger().value_or(0);
    if (number > currentVersion)
        return Health::newer;
    return Health::sound;
}

bool isNotPlainFile(const QString& folder)
{
    struct stat st { };
    const QByteArray native = QFile::encodeName(folder + '/' + fileName());
    // lstat does not follow links, so a link to a plain file also gives true. A missing file gives
    // false.
    return ::lstat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

std::optional<QString> moveAside(const QString& folder)
{
    const QString path = folder + '/' + fileName();
    const QByteArray native = QFile::encodeName(path);
    // Number 1 gives "history.sqlite.damaged" and number 2 "history.sqlite.2.damaged"; after 999
    // taken names it gives up with the file still in place.
    for (int number = 1; number < 1000; ++number) {
        const QString aside = number == 1 ? path + QStringLiteral(".damaged")
                                          : path + '.' + QString::number(number) + QStringLiteral(".damaged");
        const QByteArray target = QFile::encodeName(aside);
        // Never over an earlier copy; a link, a folder or a pipe at the name is moved as it is.
        if (::syscall(
                SYS_renameat2, AT_FDCWD, native.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE)
            != 0) {
            // Only a taken name leads to the next number; another error, such as a missing file,
            // would be the same for every name.
            if (errno == EEXIST)
                continue;
            return std::nullopt;
        }
        struct stat st { };
        // The journals follow under the new name, as in "history.sqlite.damaged-wal", where SQLite
        // looks for them when the copy is opened. Left behind, they would lie beside a new
        // database they do not belong to. A journal that cannot be moved does not change the
        // result.
        for (const char* suffix : { "-wal", "-shm" }) {
            const QByteArray journal = native + suffix;
            if (::lstat(journal.constData(), &st) == 0)
                ::rename(journal.constData(), (target + suffix).constData());
        }
        return aside;
    }
    return std::nullopt;
}

} // namespace HistoryDatabase
