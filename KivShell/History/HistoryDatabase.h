#pragma once

#include "KivShell/History/HistoryEntry.h"
#include "KivShell/History/SQLiteDB.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The history's database file "history.sqlite": schema, text table, migration, and the
// statements that several history operations share. Every function runs on the connection's
// own queue.
namespace HistoryDatabase {

inline constexpr int currentVersion = 2;

QString fileName();

// The full-text table's tokenizer: its name, then its arguments.
QStringList textTokenizer();

// Opens (creating when missing) the read-write connection of the file in `folder`; the file and
// its journal files are readable by the user only. None when it cannot be opened. Both kinds of
// connection get the full-text function excerpt() (TextExcerpt.h).
std::unique_ptr<SQLiteDB> openWritable(const QString& folder);
std::unique_ptr<SQLiteDB> openReadOnly(const QString& folder);

// What the open-time checks found in a file that was there before this start.
enum class Health {
    sound, // passes the quick check and holds the history's tables at a known version
    empty, // a database with no tables at all (made and left before any schema was written)
    damaged, // not a database, or one that fails the quick check
    foreign, // a database of something else: tables, but not the history's
    newer, // the history's, written by a newer version (a user version above ours)
    unavailable, // the file could not be read now (input/output error, full disk, lock): nothing
                 // is known about its content, so it must be left as it is and tried again later
};
Health check(SQLiteDB& db);

// Moves the database file away (with its -wal and -shm files), never deleting anything: to
// "history.sqlite.damaged", else "history.sqlite.2.damaged"… The new name of the database file,
// or none when it could not be moved.
std::optional<QString> moveAside(const QString& folder);

// Whether something other than a plain file (a link, a folder, a pipe) has the database's name.
bool isNotPlainFile(const QString& folder);

// Creates the tables and the index when missing and decides the text table's form: the full-text
// table through `fullTextModule` ("fts5"), else the plain table. Returns whether the full-text
// form is in use.
bool createSchema(SQLiteDB& db, const QString& fullTextModule = QStringLiteral("fts5"));

enum class Migration { alreadyCurrent, migrated, failed };

// Brings the file to the current user version in one transaction. On any failure every step is
// rolled back and the user version is left at 1, so the next start tries again.
Migration migrate(SQLiteDB& db, bool hasFTS);

enum class PrefixIndexes { alreadyThere, added, failed };

// Gives a full-text table made without them the prefix indexes of short words, keeping every row;
// on failure nothing changes and the next start tries again.
PrefixIndexes indexPrefixes(SQLiteDB& db, bool hasFTS);

QString textTable(bool hasFTS);

// "đ"/"Đ" become "d"/"D": the full-text tokenizer removes other diacritics but not these.
QString foldLetters(QString text);
// The `fold` column: the body, one space and the window title, with đ folded.
QString fold(const QString& body, const std::optional<QString>& windowTitle);

// The newest rows as entries, at most `limit`.
QList<HistoryEntry> readRecent(SQLiteDB& db, int limit);
qint64 readCount(SQLiteDB& db);
QStringList readAppNames(SQLiteDB& db);
// A number that changes whenever another connection has committed to the database since the last
// call on this one; none when it cannot be read.
std::optional<qint64> dataVersion(SQLiteDB& db);

std::optional<qint64> rowidOf(SQLiteDB& db, const QString& id);

// Rewrites the text row of a shot with its application and window title, keeping the recognised
// text already stored; returns that text.
QString rewriteTextRow(SQLiteDB& db, bool hasFTS, const QString& id, const std::optional<QString>& appName,
    const std::optional<QString>& windowTitle);

// Stores recognised text for a shot and marks its row indexed; false when a statement failed.
bool storeText(SQLiteDB& db, bool hasFTS, const QString& id, const QString& text);

} // namespace HistoryDatabase
