/*
 * Turns a typed query and filters into one SQL statement, runs it and converts the rows to history
 * entries. run() splits the query with searchTokens() and passes the words to statement(), which
 * picks one of three forms: no words, full-text index, or LIKE on a plain table. All three return
 * the newest rows first with a `snip` column. Placeholders are positional, so parameters must be
 * appended in the order their question marks appear in the text.
 */
#include "HistorySearch.h"

#include "KivShell/HistoryDatabase.h"

namespace HistorySearch {

using Value = SQLiteDB::Value;

// Folds the query, then cuts it at whatever is not a letter, digit or mark: "foo-bar 12" gives
// foo, bar and 12. Going by code points keeps characters outside the 16-bit range whole. A query
// of punctuation alone gives no words, which statement() treats as no text condition.
QStringList searchTokens(const QString& query)
{
    const QString folded = HistoryDatabase::foldLetters(query);
    QStringList words;
    QString current;
    const auto finish = [&] {
        const QString word = current.trimmed();
        if (!word.isEmpty())
            words.append(word);
        current.clear();
    };
    for (const char32_t codePoint : folded.toUcs4()) {
        if (QChar::isLetterOrNumber(codePoint) || QChar::isMark(codePoint))
            current.append(QString::fromUcs4(&codePoint, 1));
        else
            finish();
    }
    // The last word has no separator after it, so it is closed here.
    finish();
    return words;
}

Statement statement(const QStringList& words, const Filters& filters, int limit, bool hasFTS)
{
    QStringList conditions;
    SQLiteDB::Params filterParams;
    // Each filter with a value adds its condition and its parameter together, which keeps the two
    // lists in step.
    if (!filters.appName.isEmpty()) {
        conditions.append(QStringLiteral("s.app = ?"));
        filterParams.append(Value::text(filters.appName));
    }
    if (filters.since) {
        conditions.append(QStringLiteral("s.date >= ?"));
        // The bound is in seconds with a fraction: 1500 ms becomes 1.5.
        filterParams.append(Value::real(static_cast<double>(filters.since->toMSecsSinceEpoch()) / 1000.0));
    }
    if (filters.annotatedOnly)
        conditions.append(QStringLiteral("s.annotated = 1"));
    const QString suffix = QStringLiteral(" ORDER BY s.date DESC LIMIT ?");

    Statement result;
    if (words.isEmpty()) {
        result.sql = QStringLiteral("SELECT s.*, NULL AS snip FROM shots s ");
        if (!conditions.isEmpty())
            result.sql += QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" AND "));
        result.params = filterParams;
    } else if (hasFTS) {
        // Each word becomes a quoted prefix term, and the space between terms means AND: "red car"
        // matches rows with words starting with red and with car.
        QStringList terms;
        // A word holds only letters, marks and digits, so a quote can never end its string early.
        for (const QString& word : words)
            terms.append(QLatin1Char('"') + word + QStringLiteral("\"*"));
        const QString match = terms.join(QLatin1Char(' '));
        const QString filtered = conditions.isEmpty()
            ? QString()
            : QStringLiteral(" AND ") + conditions.join(QStringLiteral(" AND "));
        // A snippet costs far more than the match itself, and a common word matches most of the
        // history: only the rows that are returned get one. The inner select is the outer one
        // without the snippet, so both pick the same rows.
        result.sql = QStringLiteral("SELECT s.*, CASE WHEN t.rowid IN (SELECT t.rowid FROM shot_text t "
                                    "JOIN shots s ON s.rowid = t.rowid WHERE t.shot_text MATCH ?")
            + filtered + suffix
            + QStringLiteral(") THEN snippet(shot_text, 1, '', '', '…', 10) END AS snip FROM shot_text t "
                             "JOIN shots s ON s.rowid = t.rowid\nWHERE shot_text MATCH ?")
            + filtered;
        // The match and filters occur twice in the text, the inner select with its own limit. For
        // the word cat, app Mail and limit 50 the list is "cat"*, Mail, 50, "cat"*, Mail, and the
        // shared code at the end adds the last 50.
        for (int pass = 0; pass < 2; ++pass) {
            result.params.append(Value::text(match));
            result.params.append(filterParams);
            if (pass == 0)
                result.params.append(Value::integer(limit));
        }
    } else {
        // Each word must occur in the text, app or window, hence three copies of its pattern.
        // Words cannot contain % or _, so LIKE needs no escaping. The filters follow the words in
        // both text and parameters.
        QStringList all;
        for (const QString& word : words) {
            all.append(QStringLiteral("(t.fold LIKE ? OR t.app LIKE ? OR t.window LIKE ?)"));
            const Value pattern = Value::text(QLatin1Char('%') + word + QLatin1Char('%'));
            result.params.append({ pattern, pattern, pattern });
        }
        all.append(conditions);
        result.sql = QStringLiteral("SELECT s.*, substr(t.body, 1, 80) AS snip FROM shot_text_plain t "
                                    "JOIN shots s ON s.id = t.id WHERE ")
            + all.join(QStringLiteral(" AND "));
        result.params.append(filterParams);
    }
    result.sql += suffix;
    result.params.append(Value::integer(limit));
    return result;
}

QList<HistoryEntry> run(SQLiteDB& db, bool hasFTS, const QString& query, const Filters& filters, int limit)
{
    const Statement built = statement(searchTokens(query), filters, limit, hasFTS);
    QList<HistoryEntry> entries;
    for (const SQLiteDB::Row& row : db.query(built.sql, built.params)) {
        // A row that cannot be converted is skipped, so the list may be shorter than the rows
        // found.
        if (std::optional<HistoryEntry> entry = HistoryEntry::fromRow(row))
            entries.append(std::move(*entry));
    }
    return entries;
}

} // namespace HistorySearch
