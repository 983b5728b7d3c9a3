/*
 * Pins down what callers may rely on from the SQLite wrapper: how a connection is opened and set
 * up, how values survive a round trip, and how errors come back. Each test opens its own database
 * file in the fixture's temporary folder and drives it with plain SQL. Failures are seen in two
 * ways, through the returned value and, where a LogCapture is alive, through the logged lines. The
 * last test needs no table, as it only asks the connection to split text into tokens.
 */
#include "KivShell/History/SQLiteDB.h"

#include "tests/KivShell/support/HistoryTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using HistoryTestSupport::LogCapture;
using Value = SQLiteDB::Value;

// GoogleTest builds a new fixture for each test, so each starts with an empty folder. The
// connections are locals of the test bodies and close before the folder is removed.
class SQLiteDBTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("test.sqlite")); }
};

TEST_F(SQLiteDBTest, AFailedOpenLogsThePathAndYieldsNoConnection)
{
    LogCapture log;
    // SQLite creates a missing file but not missing folders, so even a writable open fails here.
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/db.sqlite"));
    EXPECT_EQ(SQLiteDB::open(missing, false), nullptr);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("KivShell: cannot open ") + missing))
        << log.lines().join('\n').toStdString();
}

TEST_F(SQLiteDBTest, OnlyTheWritableConnectionSwitchesJournalAndSync)
{
    // The writable connection comes first because it creates the file and the table. With t in
    // place, the INSERT at the end fails for being read-only and not for a missing table.
    auto writable = SQLiteDB::open(path(), false);
    ASSERT_TRUE(writable);
    ASSERT_TRUE(writable->exec(QStringLiteral("CREATE TABLE t(x)")));
    auto readOnly = SQLiteDB::open(path(), true);
    ASSERT_TRUE(readOnly);

    using HistoryTestSupport::scalar;
    EXPECT_EQ(scalar(*writable, QStringLiteral("PRAGMA busy_timeout")).asInteger(), 2000);
    EXPECT_EQ(scalar(*readOnly, QStringLiteral("PRAGMA busy_timeout")).asInteger(), 2000);
    // WAL mode is stored in the database file, while busy_timeout and synchronous belong to a
    // connection. That is why those two are read from both connections and the journal mode from
    // one.
    EXPECT_EQ(scalar(*writable, QStringLiteral("PRAGMA journal_mode")).asText(), QStringLiteral("wal"));
    EXPECT_EQ(scalar(*writable, QStringLiteral("PRAGMA synchronous")).asInteger(), 1); // NORMAL
    EXPECT_EQ(scalar(*readOnly, QStringLiteral("PRAGMA synchronous")).asInteger(), 2); // the default, FULL
    EXPECT_FALSE(readOnly->run(QStringLiteral("INSERT INTO t VALUES(1)")));
}

TEST_F(SQLiteDBTest, ValuesRoundTripByStorageClass)
{
    auto db = SQLiteDB::open(path(), false);
    ASSERT_TRUE(db);
    // Column v has no declared type, so SQLite stores each value in the class it was bound with. A
    // TEXT column would turn the integer into text and break the comparison of kinds.
    ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE t(k INTEGER, v)")));
    struct Row {
        const char* name;
        Value bound;
        Value::Kind kind;
    };
    // The values sit where a conversion would show. 9007199254740993 is 2^53 + 1, which a double
    // cannot hold, so a detour through one would change it. 0.25 is exact in binary, so it can be
    // compared for equality. The blob passes its length, 3, because its first byte is already
    // zero. The empty blob and the empty text must not come back as null.
    const Row rows[] = {
        { "text with nul-free unicode", Value::text(QStringLiteral("Hoá đơn “x”")), Value::Kind::text },
        { "integer beyond 32 bits", Value::integer(Q_INT64_C(9007199254740993)), Value::Kind::integer },
        { "real", Value::real(0.25), Value::Kind::real },
        { "blob with zero bytes", Value::blob(QByteArray("\x00\x01\x00", 3)), Value::Kind::blob },
        { "empty blob stays a blob", Value::blob(QByteArray()), Value::Kind::blob },
        { "empty text stays text", Value::text(QString()), Value::Kind::text },
        { "null", Value::null(), Value::Kind::null },
    };
    qint64 key = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The key is raised before the insert, so the first row gets 1, and the query below reads
        // back that same key. Looking a row up by v would not work for null, which equals nothing
        // in SQL.
        ASSERT_TRUE(
            db->run(QStringLiteral("INSERT INTO t VALUES(?, ?)"), { Value::integer(++key), row.bound }));
        const SQLiteDB::Rows read
            = db->query(QStringLiteral("SELECT v FROM t WHERE k=?"), { Value::integer(key) });
        ASSERT_EQ(read.size(), 1);
        EXPECT_EQ(read.first().value(QStringLiteral("v")).kind(), row.kind);
        EXPECT_EQ(read.first().value(QStringLiteral("v")), row.bound);
    }
}

TEST_F(SQLiteDBTest, RowsAreKeyedByColumnNameAndTheLaterDuplicateWins)
{
    auto db = SQLiteDB::open(path(), false);
    ASSERT_TRUE(db);
    // Two columns are called a: the first puts 1 under that key and the third replaces it with 2,
    // so the row keeps two entries, a and b.
    const SQLiteDB::Rows rows = db->query(QStringLiteral("SELECT 1 AS a, 'x' AS b, 2 AS a"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value(QStringLiteral("a")).asInteger(), 2);
    EXPECT_EQ(rows.first().value(QStringLiteral("b")).asText(), QStringLiteral("x"));
    EXPECT_TRUE(db->query(QStringLiteral("SELECT 1 WHERE 0")).isEmpty());
}

TEST_F(SQLiteDBTest, FailuresAreOneLogLineAndAFalseOrEmptyResult)
{
    auto db = SQLiteDB::open(path(), false);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE t(x)")));
    // Starts after the table is made, so the count of one line below covers the broken query
    // alone.
    LogCapture log;

    // The statement is 23 characters plus 100 times x, 123 in all. The log must end after its
    // first 80, which is the 23 and 57 of the x.
    const QString bad = QStringLiteral("SELEC broken statement ") + QString(100, QLatin1Char('x'));
    EXPECT_TRUE(db->query(bad).isEmpty());
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("KivShell SQLite prepare: ")));
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral(" in ") + bad.left(80)));

    EXPECT_FALSE(db->exec(QStringLiteral("DROP TABLE missing")));
    EXPECT_TRUE(log.lines().last().startsWith(
        QStringLiteral("KivShell SQLite: no such table: missing in DROP TABLE")));

    // An update that matches nothing still completes.
    EXPECT_TRUE(db->run(QStringLiteral("UPDATE t SET x=1 WHERE x=2")));
}

TEST_F(SQLiteDBTest, OnlyTheCheckedQueryTellsAPartialAnswerFromACompleteOne)
{
    auto db = SQLiteDB::open(path(), false);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec(QStringLiteral(
        "CREATE TABLE t(x); INSERT INTO t VALUES(1); INSERT INTO t VALUES(-9223372036854775808)")));
    // abs() of the smallest integer overflows when the step reaches that row.
    const QString sql = QStringLiteral("SELECT abs(x) AS a FROM t ORDER BY rowid");
    // The rows are stepped in rowid order: abs(1) gives one row, then the second step fails.
    // query() hands back the row it had, while queryChecked() drops it and reports no value.
    EXPECT_EQ(db->query(sql).size(), 1);
    EXPECT_FALSE(db->queryChecked(sql).has_value());
    EXPECT_FALSE(db->queryChecked(QStringLiteral("SELECT * FROM missing")).has_value());
    // Asserted before the result is dereferenced on the next line.
    ASSERT_TRUE(db->queryChecked(QStringLiteral("SELECT x FROM t WHERE x=1")).has_value());
    EXPECT_EQ(db->queryChecked(QStringLiteral("SELECT x FROM t WHERE x=1"))->size(), 1);
}

// The history decides how to query a word from the tokens FTS5 itself reads it as: folded case and
// accents (but not đ, which the history folds itself), split where FTS5 splits.
TEST_F(SQLiteDBTest, QueryTokensAreTheOnesFullTextReads)
{
    auto db = SQLiteDB::open(path(), false);
    ASSERT_TRUE(db);
    const QStringList unicode { QStringLiteral("unicode61"), QStringLiteral("remove_diacritics"),
        QStringLiteral("2") };
    // No value in tokens means that the tokenizer could not be used. That differs from an empty
    // list, which is the right answer for empty text.
    struct Row {
        const char* text;
        QStringList tokenizer;
        std::optional<QStringList> tokens;
    };
    // "Ổ" is one code point with two marks, a case that needs remove_diacritics at 2. "Hoá" is
    // tried with a composed and a decomposed accent, and both must give the same token.
    const Row rows[] = {
        { "Hoá", unicode, QStringList { "hoa" } },
        { "TỔNG", unicode, QStringList { "tong" } },
        { "Hoa\u0301", unicode, QStringList { "hoa" } },
        { "đơn", unicode, QStringList { "đon" } },
        { "a-b c", unicode, QStringList { "a", "b", "c" } },
        { "", unicode, QStringList {} },
        // The arguments reach the tokenizer: accents stay when it is told to keep them.
        { "Hoá", { QStringLiteral("unicode61"), QStringLiteral("remove_diacritics"), QStringLiteral("0") },
            QStringList { "hoá" } },
        { "x", { QStringLiteral("no_such_tokenizer") }, std::nullopt },
        { "x", {}, std::nullopt },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(db->queryTokens(row.tokenizer, QString::fromUtf8(row.text)), row.tokens);
    }
}

} // namespace
