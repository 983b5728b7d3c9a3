#pragma once

#include "KivShell/History/HistoryEntry.h"
#include "KivShell/History/SQLiteDB.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <optional>

// Finding shots by the words seen in them (recognised text, application name, window title),
// narrowed by application, earliest date and the annotated flag.
namespace HistorySearch {

struct Filters {
    QString appName; // empty: any application
    std::optional<QDateTime> since; // earliest capture date
    bool annotatedOnly = false;
};

// The words of a query: "đ"/"Đ" folded, split at every character that is not a letter, a
// combining mark or a digit; case and other accents stay as typed.
QStringList searchTokens(const QString& query);

struct Statement {
    QString sql;
    SQLiteDB::Params params;
};

// The statement for the words and filters. Every value is a bound parameter, and every word is a
// quoted prefix term, so that words such as OR or NOT are just words.
Statement statement(const QStringList& words, const Filters& filters, int limit, bool hasFTS);

// The full-text query for the words: each a quoted prefix term, or (`whole` says so) a quoted
// whole term.
QString fullTextQuery(const QStringList& words, const std::function<bool(const QString& word)>& whole = {});

// Whether a word can be read as a whole term with the same answer as a prefix: no other term of
// the connection's full-text index starts with it. Words of two and three letters never are: the
// prefix indexes answer those from one entry each.
bool readsAsWholeTerm(SQLiteDB& db, const QString& word);

// The full-text query and filters read backwards by row (the order shots are written in), with
// the row number as "rid" and no snippet; the rows still need ordering by date.
Statement newestRowsStatement(const QString& match, const Filters& filters, int limit);

// The snippet ("snip") of every match of the full-text query and filters whose row number ("rid")
// lies between `first` and `last`, by the connection's excerpt() (the one statement's snippet()
// text, read in a fraction of the time).
Statement snippetsStatement(const QString& match, const Filters& filters, qint64 first, qint64 last);

// Starts a job on a second connection to the same history, on a thread of its own, and returns at
// once; the future tells whether the job ran (false: no connection, the caller does the work).
// An invalid future: nothing could start.
using Beside = std::function<std::future<bool>(std::function<bool(SQLiteDB&)> job)>;

// Runs the search on a connection; newest first. With `beside`, part of the work (the snippets of
// the older half of the rows) runs there at the same time.
QList<HistoryEntry> run(SQLiteDB& db, bool hasFTS, const QString& query, const Filters& filters, int limit,
    const Beside& beside = {});

} // namespace HistorySearch
