#include "KivShell/History/HistorySearch.h"

#include "KivShell/History/HistoryDatabase.h"
#include "KivShell/Search/SearchTileRules.h"
#include "Platform/SerialQueue.h"

#include "tests/KivShell/support/HistoryTestSupport.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <future>

namespace {

using Value = SQLiteDB::Value;

TEST(HistorySearchTokens, SplitAtEverythingButLettersMarksAndDigits)
{
    struct Row {
        const char* query;
        QStringList words;
    };
    const Row rows[] = {
        { "Hoá đơn 2024", { "Hoá", "dơn", "2024" } },
        { "a-b_c", { "a", "b", "c" } },
        { "   \t ", {} },
        { "", {} },
        { "ĐIỆN", { "DIỆN" } },
        // Decomposed accents are combining marks and stay inside the word.
        { "Hoa\u0301 x", { "Hoa\u0301", "x" } },
        // What a user types is never syntax: operators are words, quotes and stars split.
        { "OR NOT \"x\" y* (z) a:b", { "OR", "NOT", "x", "y", "z", "a", "b" } },
        { "日本語テキスト 42", { "日本語テキスト", "42" } },
        { "emoji😀word", { "emoji", "word" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.query);
        EXPECT_EQ(HistorySearch::searchTokens(QString::fromUtf8(row.query)), row.words);
    }
}

TEST(HistorySearchStatement, EveryValueIsBoundAndEveryWordIsAQuotedPrefix)
{
    const QDateTime since = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    const HistorySearch::Filters all { QStringLiteral("Mail"), since, true };
    struct Row {
        const char* name;
        QStringList words;
        HistorySearch::Filters filters;
        bool hasFTS;
        QString sql;
        SQLiteDB::Params params;
    };
    const Row rows[] = {
        { "no words, no filters", {}, {}, true,
            "SELECT s.*, NULL AS snip FROM shots s  ORDER BY s.date DESC LIMIT ?", { Value::integer(60) } },
        { "no words, all filters in order", {}, all, true,
            "SELECT s.*, NULL AS snip FROM shots s WHERE s.app = ? AND s.date >= ? AND s.annotated = 1 ORDER "
            "BY s.date DESC LIMIT ?",
            { Value::text("Mail"), Value::real(1700000000.0), Value::integer(60) } },
        { "full text", { "Hoá", "OR" }, {}, true,
            "SELECT s.*, CASE WHEN t.rowid IN (SELECT t.rowid FROM shot_text t JOIN shots s ON s.rowid = "
            "t.rowid WHERE t.shot_text MATCH ? ORDER BY s.date DESC LIMIT ?) THEN snippet(shot_text, 1, '', "
            "'', '…', 10) END AS snip FROM shot_text t JOIN shots s ON s.rowid = t.rowid\n"
            "WHERE shot_text MATCH ? ORDER BY s.date DESC LIMIT ?",
            { Value::text("\"Hoá\"* \"OR\"*"), Value::integer(60), Value::text("\"Hoá\"* \"OR\"*"),
                Value::integer(60) } },
        { "full text with filters", { "x" }, all, true,
            "SELECT s.*, CASE WHEN t.rowid IN (SELECT t.rowid FROM shot_text t JOIN shots s ON s.rowid = "
            "t.rowid WHERE t.shot_text MATCH ? AND s.app = ? AND s.date >= ? AND s.annotated = 1 ORDER BY "
            "s.date DESC LIMIT ?) THEN snippet(shot_text, 1, '', '', '…', 10) END AS snip FROM shot_text t "
            "JOIN shots s ON s.rowid = t.rowid\n"
            "WHERE shot_text MATCH ? AND s.app = ? AND s.date >= ? AND s.annotated = 1 ORDER BY s.date DESC "
            "LIMIT ?",
            { Value::text("\"x\"*"), Value::text("Mail"), Value::real(1700000000.0), Value::integer(60),
                Value::text("\"x\"*"), Value::text("Mail"), Value::real(1700000000.0), Value::integer(60) } },
        { "plain", { "a", "b" }, HistorySearch::Filters { QString(), std::nullopt, true }, false,
            "SELECT s.*, substr(t.body, 1, 80) AS snip FROM shot_text_plain t JOIN shots s ON s.id = t.id "
            "WHERE "
            "(t.fold LIKE ? OR t.app LIKE ? OR t.window LIKE ?) AND (t.fold LIKE ? OR t.app LIKE ? OR "
            "t.window LIKE ?) "
            "AND s.annotated = 1 ORDER BY s.date DESC LIMIT ?",
            { Value::text("%a%"), Value::text("%a%"), Value::text("%a%"), Value::text("%b%"),
                Value::text("%b%"), Value::text("%b%"), Value::integer(60) } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const HistorySearch::Statement statement
            = HistorySearch::statement(row.words, row.filters, 60, row.hasFTS);
        EXPECT_EQ(statement.sql, row.sql);
        EXPECT_EQ(statement.params, row.params);
    }
}

// Searches a real database in both forms of the text table.
class HistorySearchTest : public ::testing::TestWithParam<bool> {
protected:
    QTemporaryDir dir;
    std::unique_ptr<SQLiteDB> db;
    bool hasFTS = true;

    void SetUp() override
    {
        db = HistoryDatabase::openWritable(dir.path());
        ASSERT_TRUE(db);
        hasFTS = HistoryDatabase::createSchema(
            *db, GetParam() ? QStringLiteral("fts5") : QStringLiteral("absent"));
        ASSERT_EQ(hasFTS, GetParam());
        // date, id, app, window, text, annotated
        add(100, "INVOICE", "Mail", "Hoá đơn tháng 5", "Hoá đơn điện tử tháng 5 tổng cộng 1.200.000đ invoice",
            false);
        add(200, "CODE", "Code", "main.cpp", "int main() { return 0; } OR NOT operator", true);
        add(300, "VOICE", "Safari", std::nullopt, "voice memo and \"quoted\" star* text", false);
        add(400, "EMPTY", "Mail", "Inbox", "", false);
    }

    void add(double date, const char* id, const char* app, std::optional<QString> window, const QString& text,
        bool annotated)
    {
        ASSERT_TRUE(db->run(
            QStringLiteral(
                "INSERT INTO shots(id, path, date, app, window, w, h, annotated) VALUES(?,?,?,?,?,1,1,?)"),
            { Value::text(QLatin1String(id)), Value::text(QStringLiteral("/x.png")), Value::real(date),
                Value::text(QLatin1String(app)), Value::optionalText(window), Value::integer(annotated) }));
        HistoryDatabase::rewriteTextRow(*db, hasFTS, QLatin1String(id), QLatin1String(app), window);
        if (!text.isEmpty()) {
            ASSERT_TRUE(HistoryDatabase::storeText(*db, hasFTS, QLatin1String(id), text));
        }
    }

    QStringList ids(const QString& query, const HistorySearch::Filters& filters = {}, int limit = 600)
    {
        QStringList found;
        for (const HistoryEntry& entry : HistorySearch::run(*db, hasFTS, query, filters, limit))
            found.append(entry.id);
        return found;
    }
};

TEST_P(HistorySearchTest, FindsShotsByTheirWordsWhateverTheAccents)
{
    struct Row {
        const char* query;
        QStringList expected;
    };
    const Row rows[] = {
        { "", { "EMPTY", "VOICE", "CODE", "INVOICE" } },
        { "đơn", { "INVOICE" } },
        { "Đơn", { "INVOICE" } },
        { "main", { "CODE" } },
        { "Mail", { "EMPTY", "INVOICE" } }, // the application name
        { "Inbox", { "EMPTY" } }, // the window title
        { "tổng cộng", { "INVOICE" } },
        { "OR", { "CODE" } }, // an operator word is a word
        { "NOT operator", { "CODE" } },
        { "\"quoted\"", { "VOICE" } },
        { "star*", { "VOICE" } },
        { "quoted OR absent", {} }, // every word must be there
        { "zebra", {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.query);
        EXPECT_EQ(ids(QString::fromUtf8(row.query)), row.expected);
    }
    if (hasFTS) {
        // The tokenizer folds diacritics and case, and every word is a prefix.
        EXPECT_EQ(ids(QStringLiteral("hoa don")), QStringList { "INVOICE" });
        EXPECT_EQ(ids(QStringLiteral("điện")), QStringList { "INVOICE" });
        EXPECT_EQ(ids(QStringLiteral("dien")), QStringList { "INVOICE" });
        EXPECT_EQ(ids(QStringLiteral("ma")), (QStringList { "EMPTY", "CODE", "INVOICE" }));
        EXPECT_EQ(ids(QStringLiteral("voice")), QStringList { "VOICE" });
    } else {
        // Pattern matching finds words inside words, and accents other than đ's matter.
        EXPECT_EQ(ids(QStringLiteral("voice")), (QStringList { "VOICE", "INVOICE" }));
        EXPECT_EQ(ids(QStringLiteral("Hoá đơn")), QStringList { "INVOICE" });
        EXPECT_TRUE(ids(QStringLiteral("hoa")).isEmpty());
    }
}

TEST_P(HistorySearchTest, FiltersNarrowInEveryForm)
{
    const QDateTime since = QDateTime::fromSecsSinceEpoch(150, Qt::UTC);
    struct Row {
        const char* name;
        const char* query;
        HistorySearch::Filters filters;
        QStringList expected;
    };
    const Row rows[] = {
        { "application", "", { QStringLiteral("Mail"), std::nullopt, false }, { "EMPTY", "INVOICE" } },
        { "application with words", "tháng", { QStringLiteral("Mail"), std::nullopt, false }, { "INVOICE" } },
        { "date", "", { QString(), since, false }, { "EMPTY", "VOICE", "CODE" } },
        { "date with words", "Mail", { QString(), since, false }, { "EMPTY" } },
        { "annotated", "", { QString(), std::nullopt, true }, { "CODE" } },
        { "all three", "main", { QStringLiteral("Code"), since, true }, { "CODE" } },
        { "application that matches nothing", "main", { QStringLiteral("Mail"), std::nullopt, false }, {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ids(QString::fromUtf8(row.query), row.filters), row.expected);
    }
    EXPECT_EQ(ids(QString(), {}, 2), (QStringList { "EMPTY", "VOICE" }));
}

TEST_P(HistorySearchTest, SnippetsCarryNoMarkers)
{
    const QList<HistoryEntry> found = HistorySearch::run(*db, hasFTS, QStringLiteral("điện"), {}, 10);
    ASSERT_EQ(found.size(), 1);
    ASSERT_TRUE(found.first().snippet.has_value());
    EXPECT_TRUE(found.first().snippet->contains(QStringLiteral("điện tử")));
    EXPECT_FALSE(found.first().snippet->contains(QLatin1Char('[')));
    // A shot without text has no snippet.
    const QList<HistoryEntry> empty = HistorySearch::run(*db, hasFTS, QStringLiteral("Inbox"), {}, 10);
    ASSERT_EQ(empty.size(), 1);
    EXPECT_FALSE(empty.first().snippet.has_value());
}

// The index keeps each screen line apart, and the result tile shows a line break as a space:
// the words at the end of one line and the start of the next never run together.
TEST_P(HistorySearchTest, SnippetsKeepTheWordsOfTwoLinesApart)
{
    add(500, "FORM", "Mail", std::nullopt,
        QStringLiteral("Phone: 555-0147\nEmail: an@example.vn\nhạt sen\nTổng tiền"), false);
    struct Row {
        const char* query;
        const char* shown;
    };
    const Row rows[] = { { "email", "555-0147 Email:" }, { "tiền", "hạt sen Tổng tiền" } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.query);
        const QList<HistoryEntry> found
            = HistorySearch::run(*db, hasFTS, QString::fromUtf8(row.query), {}, 10);
        ASSERT_EQ(found.size(), 1);
        ASSERT_TRUE(found.first().snippet.has_value());
        EXPECT_TRUE(
            SearchTileRules::snippetText(*found.first().snippet).contains(QString::fromUtf8(row.shown)))
            << found.first().snippet->toStdString();
    }
}

// The snippet is made only for the rows a search returns; a limit or a filter that cuts the
// matches must still leave each returned row its own snippet.
TEST_P(HistorySearchTest, EveryReturnedMatchKeepsItsSnippetWhenTheMatchesAreCut)
{
    add(500, "SHARED-1", "Mail", std::nullopt, "shared words one", false);
    add(600, "SHARED-2", "Mail", std::nullopt, "shared words two", false);
    add(700, "SHARED-3", "Code", std::nullopt, "shared words three", false);
    struct Row {
        const char* name;
        HistorySearch::Filters filters;
        int limit;
        QStringList expected;
    };
    const Row rows[] = {
        { "limit", {}, 2, { "SHARED-3", "SHARED-2" } },
        { "filter and limit", { QStringLiteral("Mail"), std::nullopt, false }, 1, { "SHARED-2" } },
        { "no cut", {}, 60, { "SHARED-3", "SHARED-2", "SHARED-1" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QList<HistoryEntry> found
            = HistorySearch::run(*db, hasFTS, QStringLiteral("shared"), row.filters, row.limit);
        QStringList ids;
        for (const HistoryEntry& entry : found) {
            ids.append(entry.id);
            ASSERT_TRUE(entry.snippet.has_value()) << entry.id.toStdString();
            EXPECT_TRUE(entry.snippet->contains(QStringLiteral("shared words"))) << entry.id.toStdString();
        }
        EXPECT_EQ(ids, row.expected);
    }
}

// Shots are written in the order they are taken, but a clock set back dates a later row before
// earlier ones: a search that reads the newest rows first must still answer newest by date.
TEST_P(HistorySearchTest, RowsOutOfDateOrderStillComeNewestFirst)
{
    add(900, "LATE-A", "Mail", std::nullopt, "clock words", false);
    add(1000, "LATE-B", "Mail", std::nullopt, "clock words", false);
    add(950, "LATE-C", "Mail", std::nullopt, "clock words", false); // written after B, dated before it
    add(800, "LATE-D", "Code", std::nullopt, "clock words", false); // the clock went back further
    add(1100, "LATE-E", "Mail", std::nullopt, "clock words", false);
    struct Row {
        const char* name;
        HistorySearch::Filters filters;
        int limit;
        QStringList expected;
    };
    const Row rows[] = {
        { "all", {}, 60, { "LATE-E", "LATE-B", "LATE-C", "LATE-A", "LATE-D" } },
        { "an earlier row is newer than the last ones read", {}, 2, { "LATE-E", "LATE-B" } },
        { "the limit cuts between the out-of-order rows", {}, 3, { "LATE-E", "LATE-B", "LATE-C" } },
        { "filtered", { QStringLiteral("Mail"), std::nullopt, false }, 3, { "LATE-E", "LATE-B", "LATE-C" } },
        { "since", { QString(), QDateTime::fromSecsSinceEpoch(900, Qt::UTC), false }, 60,
            { "LATE-E", "LATE-B", "LATE-C", "LATE-A" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ids(QStringLiteral("clock"), row.filters, row.limit), row.expected);
    }
}

// A history of a few hundred shots whose words are prefixes of one another ("ba", "bàn", "bàng",
// "bàngiao"), with and without accents, written in date order as shots are. A search reads its rows
// and their snippets in separate statements, part of them on a second connection; every answer
// must be the one statement's: the same shots, in the same order, each with the same snippet.
class HistorySearchSplitTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<SQLiteDB> db;
    std::unique_ptr<SQLiteDB> second;
    SerialQueue secondQueue { QStringLiteral("test.history.beside") };

    void SetUp() override
    {
        db = HistoryDatabase::openWritable(dir.path());
        ASSERT_TRUE(db);
        ASSERT_TRUE(HistoryDatabase::createSchema(*db));
        static const char* const words[] = { "ba", "bà", "bàn", "bàng", "bàngiao", "bán", "banh", "bánh",
            "đơn", "dơn", "đơngiá", "hoá", "hoa", "hoàng", "invoice", "invoices", "in", "tổng", "tong", "x",
            "xa", "xanh", "điện", "dien", "thoại", "thoai" };
        QRandomGenerator random(42);
        db->exec(QStringLiteral("BEGIN"));
        for (int shot = 0; shot < 300; ++shot) {
            QString text;
            const int count = 20 + static_cast<int>(random.bounded(60));
            for (int i = 0; i < count; ++i) {
                text += QString::fromUtf8(words[random.bounded(static_cast<int>(std::size(words)))]);
                text += i % 9 == 8 ? QLatin1Char('\n') : QLatin1Char(' ');
            }
            const QString id = QStringLiteral("S%1").arg(shot, 3, 10, QLatin1Char('0'));
            const QString app = shot % 3 == 0 ? QStringLiteral("Mail") : QStringLiteral("Code");
            ASSERT_TRUE(db->run(QStringLiteral("INSERT INTO shots(id, path, date, app, w, h, annotated) "
                                               "VALUES(?,?,?,?,1,1,?)"),
                { Value::text(id), Value::text(QStringLiteral("/x.png")), Value::real(1000.0 + shot * 60),
                    Value::text(app), Value::integer(shot % 4 == 0) }));
            HistoryDatabase::rewriteTextRow(*db, true, id, app, std::nullopt);
            ASSERT_TRUE(HistoryDatabase::storeText(*db, true, id, text));
        }
        db->exec(QStringLiteral("COMMIT"));
        secondQueue.sync([this] { second = HistoryDatabase::openReadOnly(dir.path()); });
    }

    void TearDown() override
    {
        secondQueue.sync([this] { second.reset(); });
    }

    HistorySearch::Beside besideOnSecondConnection()
    {
        return [this](std::function<bool(SQLiteDB&)> job) {
            auto answer = std::make_shared<std::promise<bool>>();
            std::future<bool> future = answer->get_future();
            secondQueue.async([this, job = std::move(job), answer] { answer->set_value(job(*second)); });
            return future;
        };
    }

    // Id and snippet of every row, in order.
    static QStringList shown(const QList<HistoryEntry>& entries)
    {
        QStringList lines;
        for (const HistoryEntry& entry : entries)
            lines.append(entry.id + QLatin1Char('|') + entry.snippet.value_or(QStringLiteral("<none>")));
        return lines;
    }

    QStringList oneStatement(const QString& query, const HistorySearch::Filters& filters, int limit)
    {
        const HistorySearch::Statement built
            = HistorySearch::statement(HistorySearch::searchTokens(query), filters, limit, true);
        QList<HistoryEntry> entries;
        for (const SQLiteDB::Row& row : db->query(built.sql, built.params)) {
            if (std::optional<HistoryEntry> entry = HistoryEntry::fromRow(row))
                entries.append(*entry);
        }
        return shown(entries);
    }
};

TEST_F(HistorySearchSplitTest, AnswersAsTheOneStatementDoes)
{
    struct Row {
        const char* query;
        HistorySearch::Filters filters;
        int limit;
    };
    const HistorySearch::Filters mail { QStringLiteral("Mail"), std::nullopt, false };
    const HistorySearch::Filters annotated { QString(), std::nullopt, true };
    const Row rows[] = {
        // A whole word that is also the start of longer ones, and one that is not.
        { "bàng", {}, 600 },
        { "bàngiao", {}, 600 },
        { "invoice", {}, 40 },
        // Vietnamese with and without its marks, đ typed or folded.
        { "Hoá đơn", {}, 600 },
        { "hoa don", {}, 600 },
        { "điện thoại", {}, 25 },
        { "dien thoai", {}, 25 },
        // Prefixes of one, two and three letters.
        { "b", {}, 600 },
        { "x", {}, 7 },
        { "ba", {}, 600 },
        { "bà xa", {}, 50 },
        { "ban", {}, 600 },
        { "tổn", {}, 3 },
        // Filters the second statement must apply as well, and answers of one or no row.
        { "bánh", mail, 600 },
        { "đơn tong", annotated, 30 },
        { "bàngiao invoices xanh", {}, 1 },
        { "Tổng thoại", {}, 600 },
        { "Hoa\u0301 dơngiá", {}, 600 },
        { "zebra", {}, 600 },
    };
    const HistorySearch::Beside beside = besideOnSecondConnection();
    // A second connection that cannot take the work, and none at all.
    const HistorySearch::Beside refusing = [](std::function<bool(SQLiteDB&)>) {
        std::promise<bool> answer;
        answer.set_value(false);
        return answer.get_future();
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.query);
        const QString query = QString::fromUtf8(row.query);
        const QStringList expected = oneStatement(query, row.filters, row.limit);
        EXPECT_EQ(shown(HistorySearch::run(*db, true, query, row.filters, row.limit, beside)), expected);
        EXPECT_EQ(shown(HistorySearch::run(*db, true, query, row.filters, row.limit, refusing)), expected);
        EXPECT_EQ(shown(HistorySearch::run(*db, true, query, row.filters, row.limit)), expected);
    }
    // The fixture holds what the rows are there for: long answers, and snippets in every one.
    EXPECT_EQ(oneStatement(QStringLiteral("b"), {}, 600).size(), 300);
    EXPECT_FALSE(
        oneStatement(QStringLiteral("hoa don"), {}, 600).join(QString()).contains(QStringLiteral("<none>")));
}

// Only a word no other term starts with is read as a whole term; the answers above show that
// both forms then agree.
TEST_F(HistorySearchSplitTest, AWholeTermOnlyWhereNoLongerTermStartsWithTheWord)
{
    struct Row {
        const char* word;
        bool whole;
    };
    const Row rows[] = {
        { "bàngiao", true },
        { "bàng", false }, // "bàngiao"
        { "invoices", true },
        { "invoice", false }, // "invoices"
        { "Tổng", true }, // the index holds "tong" only
        { "THOẠI", true },
        { "dơngiá", true },
        { "hoàng", true },
        { "zebra", true }, // no term at all: both forms find nothing
        { "x", false }, // "xa", "xanh"
        { "b", false },
        // Two and three letters stay prefixes, whole words or not.
        { "ba", false },
        { "xa", false },
        { "dơn", false },
        { "tổn", false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.word);
        const QString word = QString::fromUtf8(row.word);
        EXPECT_EQ(HistorySearch::readsAsWholeTerm(*db, word), row.whole);
        // The same on a read-only connection, as searches run.
        secondQueue.sync([&] { EXPECT_EQ(HistorySearch::readsAsWholeTerm(*second, word), row.whole); });
    }
    EXPECT_EQ(HistorySearch::fullTextQuery({ QStringLiteral("bàngiao"), QStringLiteral("bàng") },
                  [this](const QString& word) { return HistorySearch::readsAsWholeTerm(*db, word); }),
        QStringLiteral("\"bàngiao\" \"bàng\"*"));
}

INSTANTIATE_TEST_SUITE_P(TextTable, HistorySearchTest, ::testing::Values(true, false),
    [](const auto& info) { return info.param ? "FullText" : "Plain"; });

} // namespace
