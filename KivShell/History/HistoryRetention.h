#pragma once

#include "KivShell/History/SQLiteDB.h"

#include <QDateTime>
#include <QString>

// Keeping the history bounded and emptying it, on the history's write queue. Only rows,
// thumbnails, private copies and the application's own temporary files are ever deleted, and a
// row is always deleted (or forgets its file) before its file goes, so that an interruption at
// any moment leaves no row naming a missing file.
namespace HistoryRetention {

// Deletes rows dated before `cutoff` (seconds since 1970) with their text rows, thumbnails and
// private copies; returns how many rows it selected.
int prune(SQLiteDB& db, bool hasFTS, double cutoff);

// Deletes files in "Thumbs" and "Recent" that no row refers to, judged by the shot id in the file
// name; does nothing there when the database cannot be read completely.
void sweepUnreferenced(SQLiteDB& db, const QString& dir);

// Deletes items directly in `folder` (the private temporary folder: everything in it is ours) that
// were modified before `cutoff`, never following links.
void sweepTemporary(const QString& folder, const QDateTime& cutoff);

// Deletes one entry: row, text row, thumbnail and private copy.
void remove(SQLiteDB& db, bool hasFTS, const QString& id);

// Empties every recognised text; the rows keep application names and window titles and are not
// recognised again. False when the rows could not be changed.
bool clearTextIndex(SQLiteDB& db, bool hasFTS);

// Deletes every entry and empties "Thumbs" and "Recent". False when the rows could not be deleted.
bool clearHistory(SQLiteDB& db, bool hasFTS, const QString& dir);

// Deletes one directory entry without following links (a folder with its contents).
void removeEntry(const QString& path);

} // namespace HistoryRetention
