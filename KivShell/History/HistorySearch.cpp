#include "HistorySearch.h"

#include "KivShell/History/HistoryDatabase.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace HistorySearch {

using Value = SQLiteDB::Value;

namespace {

void appendFilters(Statement& statement, const Filters& filters)
{
    if (!filters.appName.isEmpty()) {
        statement.sql += QStringLiteral(" AND s.app = ?");
        statement.params.append(Value::text(filters.appName));
    }
    if (filters.since) {
        statement.sql += QStringLiteral(" AND s.date >= ?");
        statement.params.append(
            Value::real(static_cast<double>(filters.since->toMSecsSinceEpoch()) / 1000.0));
    }
    if (filters.annotatedOnly)
        statement.sql += QStringLiteral(" AND s.annotated = 1");
}

} // namespace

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
    finish();
    return words;
}

Statement statement(const QStringList& words, const Filters& filters, int limit, bool hasFTS)
{
    QStringList conditions;
    SQLiteDB::Params filterParams;
    if (!filters.appName.isEmpty()) {
        conditions.append(QStringLiteral("s.app = ?"));
        filterParams.append(Value::text(filters.appName));
    }
    if (filters.since) {
        conditions.append(QStringLiteral("s.date >= ?"));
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
        const QString match = fullTextQuery(words);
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
        for (int pass = 0; pass < 2; ++pass) {
            result.params.append(Value::text(match));
            result.params.append(filterParams);
            if (pass == 0)
                result.params.append(Value::integer(limit));
        }
    } else {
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

QString fullTextQuery(const QStringList& words, const std::function<bool(const QString& word)>& whole)
{
    QStringList terms;
    // A word holds only letters, marks and digits, so a quote can never end its string early.
    for (const QString& word : words)
        terms.append(
            QLatin1Char('"') + word + (whole && whole(word) ? QStringLiteral("\"") : QStringLiteral("\"*")));
    return terms.join(QLatin1Char(' '));
}

// A prefix term makes FTS5 merge the lists of every term that starts so before it gives the first
// row, where a whole term is read row by row from the newest and stops at the limit: for a common
// word, most of the search's reading. Both find the same rows and the same places in them (so the
// same snippets) when no other term starts with the word.
bool readsAsWholeTerm(SQLiteDB& db, const QString& word)
{
    const std::optional<QStringList> tokens = db.queryTokens(HistoryDatabase::textTokenizer(), word);
    if (!tokens || tokens->size() != 1)
        return false;
    const QString& token = tokens->first();
    const qsizetype letters = token.toUcs4().size();
    if (letters == 2 || letters == 3)
        return false;
    // The table of single occurrences steps through the index lazily; the table of rows would
    // count every occurrence of each term it passes.
    if (!db.exec(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS temp.shot_text_terms USING "
                                "fts5vocab(main, shot_text, instance)")))
        return false;
    // The first term after the token itself: no term holds a character below U+0001.
    const std::optional<SQLiteDB::Rows> next
        = db.queryChecked(QStringLiteral("SELECT term FROM temp.shot_text_terms WHERE term >= ? LIMIT 1"),
            { Value::text(token + QChar(1)) });
    if (!next)
        return false;
    return next->isEmpty()
        || !next->first().value(QStringLiteral("term")).asText().value_or(QString()).startsWith(token);
}

Statement newestRowsStatement(const QString& match, const Filters& filters, int limit)
{
    Statement result;
    result.sql
        = QStringLiteral("SELECT s.*, t.rowid AS rid FROM shot_text t JOIN shots s ON s.rowid = t.rowid "
                         "WHERE shot_text MATCH ?");
    result.params.append(Value::text(match));
    appendFilters(result, filters);
    result.sql += QStringLiteral(" ORDER BY t.rowid DESC LIMIT ?");
    result.params.append(Value::integer(limit));
    return result;
}

Statement snippetsStatement(const QString& match, const Filters& filters, qint64 first, qint64 last)
{
    Statement result;
    result.sql = QStringLiteral("SELECT t.rowid AS rid, excerpt(shot_text, 1, '…', 10) AS snip "
                                "FROM shot_text t JOIN shots s ON s.rowid = t.rowid "
                                "WHERE shot_text MATCH ? AND t.rowid BETWEEN ? AND ?");
    result.params.append({ Value::text(match), Value::integer(first), Value::integer(last) });
    appendFilters(result, filters);
    return result;
}

namespace {

struct Found {
    double date;
    qint64 row;
    HistoryEntry entry;
};

QHash<qint64, QString> readSnippets(SQLiteDB& db, const Statement& statement)
{
    QHash<qint64, QString> snippets;
    for (const SQLiteDB::Row& row : db.query(statement.sql, statement.params)) {
        const std::optional<qint64> rowid = row.value(QStringLiteral("rid")).asInteger();
        const std::optional<QString> snip = row.value(QStringLiteral("snip")).asText();
        if (rowid && snip && !snip->isEmpty())
            snippets.insert(*rowid, *snip);
    }
    return snippets;
}

// A snippet reads and tokenizes the whole text of its row, most of the time of a search that
// returns many rows; the older half of the rows gets its snippets on the second connection
// meanwhile. `found` is in descending row order. The snippets are read in statements of their
// own, with the same match, so each is the one the search's own statement would give.
void addSnippets(SQLiteDB& db, const QString& match, const Filters& filters, std::vector<Found>& found,
    const Beside& beside)
{
    if (found.empty())
        return;
    const size_t half = found.size() / 2;
    const Statement older = snippetsStatement(match, filters, found.back().row, found[half].row);
    QHash<qint64, QString> olderSnippets;
    std::future<bool> elsewhere;
    if (beside && half > 0) {
        elsewhere = beside([&older, &olderSnippets](SQLiteDB& other) {
            olderSnippets = readSnippets(other, older);
            return true;
        });
    }
    const size_t newest = elsewhere.valid() ? half : found.size();
    QHash<qint64, QString> snippets
        = readSnippets(db, snippetsStatement(match, filters, found[newest - 1].row, found.front().row));
    // Waited for in any case: the job refers to this frame.
    if (elsewhere.valid())
        snippets.insert(elsewhere.get() ? olderSnippets : readSnippets(db, older));
    for (Found& one : found) {
        if (const auto snip = snippets.constFind(one.row); snip != snippets.constEnd())
            one.entry.snippet = *snip;
    }
}

// Shots are written in the order they are taken, so the newest matches are the last rows. Read
// backwards by row, the index stops at the limit, where an order by date first visits, joins and
// sorts every match (most of the history for a short prefix), and snippets are made only for the
// rows returned. Out of that order are only shots dated later than a shot written after them (a
// clock set back): when one could belong to the answer, none is given here and the search orders
// by date.
std::optional<QList<HistoryEntry>> newestRows(
    SQLiteDB& db, const QStringList& words, const Filters& filters, int limit, const Beside& beside)
{
    const QString match
        = fullTextQuery(words, [&db](const QString& word) { return readsAsWholeTerm(db, word); });
    const Statement built = newestRowsStatement(match, filters, limit);
    const std::optional<SQLiteDB::Rows> rows = db.queryChecked(built.sql, built.params);
    if (!rows)
        return std::nullopt;
    std::vector<Found> found;
    found.reserve(static_cast<size_t>(rows->size()));
    double oldest = 0;
    qint64 firstRow = 0;
    for (const SQLiteDB::Row& row : *rows) {
        const double date = row.value(QStringLiteral("date")).asReal().value_or(0.0);
        const qint64 rowid = row.value(QStringLiteral("rid")).asInteger().value_or(0);
        oldest = found.empty() ? date : std::min(oldest, date);
        firstRow = found.empty() ? rowid : std::min(firstRow, rowid);
        if (std::optional<HistoryEntry> entry = HistoryEntry::fromRow(row))
            found.push_back(Found { date, rowid, std::move(*entry) });
    }
    if (rows->size() >= limit) {
        // An earlier row dated after the oldest one returned would belong to the answer.
        const std::optional<SQLiteDB::Rows> later
            = db.queryChecked(QStringLiteral("SELECT 1 FROM shots WHERE date > ? AND rowid < ? LIMIT 1"),
                { Value::real(oldest), Value::integer(firstRow) });
        if (!later || !later->isEmpty())
            return std::nullopt;
    }
    addSnippets(db, match, filters, found, beside);
    std::stable_sort(
        found.begin(), found.end(), [](const Found& a, const Found& b) { return a.date > b.date; });
    QList<HistoryEntry> entries;
    entries.reserve(static_cast<qsizetype>(found.size()));
    for (Found& one : found)
        entries.append(std::move(one.entry));
    return entries;
}

} // namespace

QList<HistoryEntry> run(
    SQLiteDB& db, bool hasFTS, const QString& query, const Filters& filters, int limit, const Beside& beside)
{
    const QStringList words = searchTokens(query);
    if (hasFTS && !words.isEmpty() && limit > 0) {
        if (std::optional<QList<HistoryEntry>> newest = newestRows(db, words, filters, limit, beside))
            return *newest;
    }
    const Statement built = statement(words, filters, limit, hasFTS);
    QList<HistoryEntry> entries;
    for (const SQLiteDB::Row& row : db.query(built.sql, built.params)) {
        if (std::optional<HistoryEntry> entry = HistoryEntry::fromRow(row))
            entries.append(std::move(*entry));
    }
    return entries;
}

} // namespace HistorySearch
