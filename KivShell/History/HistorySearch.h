#pragma once

#include "KivShell/History/HistoryEntry.h"
#include "KivShell/History/SQLiteDB.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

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

// The same words and filters read backwards by row (the order shots are written in), with the row
// number as "rid"; the rows still need ordering by date.
Statement newestRowsStatement(const QStringList& words, const Filters& filters, int limit);

// Runs the search on a connection; newest first.
QList<HistoryEntry> run(SQLiteDB& db, bool hasFTS, const QString& query, const Filters& filters, int limit);

} // namespace HistorySearch
