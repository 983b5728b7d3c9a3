/*
 * Checks how the history database is created, brought to version 2 and given its text rows, by
 * comparing stored SQL statements, version numbers and row contents. Tests of older files first
 * write one through a raw connection, close it, and then go through the same steps as a normal
 * start: open, create the schema, migrate. What createSchema says about full-text support is
 * handed on to the later calls, since it decides which text table they work on. The prefix indexes
 * are a separate step after migration, with a result of its own.
 */
#include "KivShell/History/HistoryDatabase.h"

#include "tests/KivShell/support/HistoryTestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using HistoryTestSupport::LogCapture;
using HistoryTestSupport::scalar;
using Value = SQLiteDB::Value;

// Compared character by character with the statement SQLite keeps in sqlite_master, so even the
// line break and the spaces count.
const char* const shotsSchema = "CREATE TABLE shots(id TEXT PRIMARY KEY, path TEXT, thumb TEXT, date REAL, "
                                "app TEXT, window TEXT, url TEXT,\n"
                                "    w INTEGER, h INTEGER, annotated INTEGER DEFAULT 0, indexed INTEGER "
                                "DEFAULT 0, private INTEGER DEFAULT 0, "
                                "bookmark BLOB)";
// The same columns without bookmark, which lets a test tell from the stored statement whether the
// migration took effect.
const char* const oldShotsTable = "CREATE TABLE shots(id TEXT PRIMARY KEY, path TEXT, thumb TEXT, date REAL, "
                                  "app TEXT, window TEXT, url TEXT, "
                                  "w INTEGER, h INTEGER, annotated INTEGER DEFAULT 0, indexed INTEGER "
                                  "DEFAULT 0, private INTEGER DEFAULT 0)";
// The id is stored but not searchable. The tokenizer strips diacritics, yet đ is a letter of its
// own and stays, which is why a fold column with a plain d exists. The prefix option adds indexes
// for beginnings of two and three characters.
const char* const textTable
    = "CREATE VIRTUAL TABLE shot_text USING fts5(id UNINDEXED, body, app, window, fold, "
      "tokenize = \"unicode61 remove_diacritics 2\", prefix = '2 3')";
// The text table as builds before the prefix indexes made it.
const char* const textTableWithoutPrefixes
    = "CREATE VIRTUAL TABLE shot_text USING fts5(id UNINDEXED, body, app, window, fold, "
      "tokenize = \"unicode61 remove_diacritics 2\")";

// Each test gets a new fixture object and with it an empty folder, so no database file is carried
// from one test to the next.
class HistoryDatabaseTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // Runs the steps of a start in their required order and returns the open database. When
    // opening fails it returns null and leaves the migration argument untouched, so callers assert
    // the pointer before they read the result.
    std::unique_ptr<SQLiteDB> openAndPrepare(
        HistoryDatabase::Migration* migration = nullptr, const QString& module = QStringLiteral("fts5"))
    {
        auto db = HistoryDatabase::openWritable(dir.path());
        if (!db)
            return nullptr;
        const bool hasFTS = HistoryDatabase::createSchema(*db, module);
        const HistoryDatabase::Migration result = HistoryDatabase::migrate(*db, hasFTS);
        if (migration)
            *migration = result;
        return db;
    }

    // Returns the statement SQLite stored for a table or index, or an empty string when there is
    // none, which the tests use to show that a table does not exist.
    QString schemaOf(SQLiteDB& db, const QString& name)
    {
        return scalar(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name=?"), { Value::text(name) })
            .asText()
            .value_or(QString());
    }

    // A file as an older version left it: no bookmark column, text rows keyed by id only.
    void writeVersionZeroFile(const char* textTableSql, const QString& foldColumn = QStringLiteral("fold"))
    {
        // Opened without HistoryDatabase, so no schema is created and user_version keeps SQLite's
        // default of 0.
        auto raw = SQLiteDB::open(dir.filePath(HistoryDatabase::fileName()), false);
        ASSERT_TRUE(raw);
        ASSERT_TRUE(raw->exec(QString::fromLatin1(oldShotsTable)));
        ASSERT_TRUE(raw->exec(QString::fromLatin1(textTableSql)));
        // The three inserts take rowids 1, 2 and 3. Deleting the middle one leaves A on 1 and C on
        // 3, a gap that a simple renumbering of the text rows would get wrong.
        for (const char* id : { "A", "GONE", "C" })
            ASSERT_TRUE(raw->run(QStringLiteral("INSERT INTO shots(id, date) VALUES(?, 1)"),
                { Value::text(QLatin1String(id)) }));
        ASSERT_TRUE(raw->run(QStringLiteral("DELETE FROM shots WHERE id='GONE'")));
        // Text rows sit on rowids that do not match their shots, and one belongs to no shot.
        const QString insert
            = QStringLiteral("INSERT INTO shot_text(rowid, id, body, app, window, %1) ").arg(foldColumn);
        // Text for C sits on rowid 1, which is A's shot, and the orphan on 3, which is C's. A join
        // by rowid before the move would therefore pair both shots with the wrong text.
        ASSERT_TRUE(raw->exec(insert + QStringLiteral("VALUES(1, 'C', 'hoá đơn', 'Mail', NULL, 'hoá don ');")
            + insert + QStringLiteral("VALUES(7, 'A', 'invoice', 'Safari', 'Bill', 'invoice Bill');") + insert
            + QStringLiteral("VALUES(3, 'ORPHAN', 'lost', NULL, NULL, 'lost ');")));
    }
};

TEST_F(HistoryDatabaseTest, AFreshFileGetsExactlyTheSchemaAtVersionTwo)
{
    // A new file starts at version 0, so even without old rows the expected result is migrated and
    // not alreadyCurrent.
    HistoryDatabase::Migration migration {};
    auto db = openAndPrepare(&migration);
    ASSERT_TRUE(db);
    EXPECT_EQ(migration, HistoryDatabase::Migration::migrated);
    EXPECT_EQ(schemaOf(*db, QStringLiteral("shots")), QString::fromLatin1(shotsSchema));
    EXPECT_EQ(schemaOf(*db, QStringLiteral("shots_date")),
        QStringLiteral("CREATE INDEX shots_date ON shots(date)"));
    EXPECT_EQ(schemaOf(*db, QStringLiteral("shot_text")), QString::fromLatin1(textTable));
    EXPECT_TRUE(schemaOf(*db, QStringLiteral("shot_text_plain")).isEmpty());
    EXPECT_EQ(scalar(*db, QStringLiteral("PRAGMA user_version")).asInteger(), 2);
    EXPECT_EQ(scalar(*db, QStringLiteral("PRAGMA journal_mode")).asText(), QStringLiteral("wal"));
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM shot_text")).asInteger(), 0);

    // Recognised text and thumbnails are private to the user.
    ASSERT_TRUE(db->run(QStringLiteral("INSERT INTO shots(id) VALUES('X')")));
    // The insert before this loop puts a change into the write-ahead log, and the connection stays
    // open, because SQLite normally removes the -wal and -shm files when the last connection
    // closes.
    for (const char* suffix : { "", "-wal", "-shm" }) {
        SCOPED_TRACE(suffix);
        struct stat st { };
        ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(HistoryDatabase::fileName() + QLatin1String(suffix)))
                             .constData(),
                      &st),
            0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

TEST_F(HistoryDatabaseTest, WithoutTheFullTextModuleThePlainTableIsUsed)
{
    // Has to exist before createSchema runs, or the fallback message would be missed.
    LogCapture log;
    auto db = HistoryDatabase::openWritable(dir.path());
    ASSERT_TRUE(db);
    // SQLite refuses a virtual table of an unknown module, which stands for a build without FTS5.
    // The false result is then passed to migrate by hand.
    EXPECT_FALSE(HistoryDatabase::createSchema(*db, QStringLiteral("no_such_module")));
    EXPECT_TRUE(
        log.lines().contains(QStringLiteral("KivShell: FTS5 unavailable, falling back to LIKE search")));
    EXPECT_EQ(schemaOf(*db, QStringLiteral("shot_text_plain")),
        QStringLiteral("CREATE TABLE shot_text_plain(id TEXT PRIMARY KEY, body TEXT, app TEXT, window TEXT, "
                       "fold TEXT)"));
    EXPECT_EQ(HistoryDatabase::migrate(*db, false), HistoryDatabase::Migration::migrated);
    EXPECT_EQ(scalar(*db, QStringLiteral("PRAGMA user_version")).asInteger(), 2);
}

TEST_F(HistoryDatabaseTest, AVersionZeroFileMovesItsTextOntoTheShotsRowids)
{
    writeVersionZeroFile(textTableWithoutPrefixes);
    HistoryDatabase::Migration migration {};
    auto db = openAndPrepare(&migration);
    ASSERT_TRUE(db);
    EXPECT_EQ(migration, HistoryDatabase::Migration::migrated);
    EXPECT_EQ(scalar(*db, QStringLiteral("PRAGMA user_version")).asInteger(), 2);
    EXPECT_EQ(schemaOf(*db, QStringLiteral("shots")).contains(QStringLiteral("bookmark BLOB")), true);

    // Joins on rowid and not on id, so the rows pair up only if the text has moved: A's from 7 to
    // 1 and C's from 1 to 3.
    const SQLiteDB::Rows rows = db->query(
        QStringLiteral("SELECT s.id AS id, t.body AS body, t.app AS app, t.window AS window, t.fold AS fold "
                       "FROM shots s JOIN shot_text t ON t.rowid = s.rowid ORDER BY s.id"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(QStringLiteral("id")).asText(), QStringLiteral("A"));
    EXPECT_EQ(rows[0].value(QStringLiteral("body")).asText(), QStringLiteral("invoice"));
    EXPECT_EQ(rows[0].value(QStringLiteral("window")).asText(), QStringLiteral("Bill"));
    EXPECT_EQ(rows[1].value(QStringLiteral("id")).asText(), QStringLiteral("C"));
    EXPECT_EQ(rows[1].value(QStringLiteral("fold")).asText(), QStringLiteral("hoá don "));
    // NULL has to stay NULL through the copy and not turn into an empty string.
    EXPECT_TRUE(rows[1].value(QStringLiteral("window")).isNull());
    // Three text rows went in and two remain, as the orphan has no shot whose rowid it could take.
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM shot_text")).asInteger(), 2);
    // The moved text is found by the full-text index on the new rowids.
    EXPECT_EQ(scalar(*db,
                  QStringLiteral("SELECT s.id FROM shot_text t JOIN shots s ON s.rowid = t.rowid "
                                 "WHERE shot_text MATCH '\"don\"*'"))
                  .asText(),
        QStringLiteral("C"));
}

TEST_F(HistoryDatabaseTest, AFailedMigrationChangesNothingAndStaysAtVersionOne)
{
    // A text table this version cannot read: the copy of its rows fails.
    writeVersionZeroFile("CREATE TABLE shot_text(id TEXT, body TEXT, app TEXT, window TEXT, folded TEXT)",
        QStringLiteral("folded"));
    // The table already has the name shot_text but calls its last column folded, so creating the
    // schema leaves it in place and the trouble shows only in the migration.
    HistoryDatabase::Migration migration {};
    auto db = openAndPrepare(&migration);
    ASSERT_TRUE(db);
    EXPECT_EQ(migration, HistoryDatabase::Migration::failed);
    // Version 1 marks the text move as still to be done. The bookmark column is missing as well,
    // so the failed attempt left no part of its changes behind.
    EXPECT_EQ(scalar(*db, QStringLiteral("PRAGMA user_version")).asInteger(), 1);
    EXPECT_FALSE(schemaOf(*db, QStringLiteral("shots")).contains(QStringLiteral("bookmark")));
    // All three rows are still there, the orphan included, which a successful move would have
    // dropped.
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM shot_text")).asInteger(), 3);
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT body FROM shot_text WHERE id='A'")).asText(),
        QStringLiteral("invoice"));
    // The next start tries again (and fails the same way, without losing anything).
    EXPECT_EQ(HistoryDatabase::migrate(*db, true), HistoryDatabase::Migration::failed);
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM shot_text")).asInteger(), 3);
}

TEST_F(HistoryDatabaseTest, AFileAtVersionTwoIsLeftAsItIs)
{
    {
        // The inner scope closes this connection before the file is opened a second time.
        auto db = openAndPrepare();
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO shots(id, date) VALUES('A', 1);"
                                            "INSERT INTO shot_text(rowid, id, body, app, window, fold) "
                                            "VALUES(9, 'ORPHAN', 'kept', NULL, NULL, 'kept ')")));
    }
    HistoryDatabase::Migration migration {};
    auto db = openAndPrepare(&migration);
    ASSERT_TRUE(db);
    EXPECT_EQ(migration, HistoryDatabase::Migration::alreadyCurrent);
    // A move of the text rows would have dropped the orphan, so finding it on rowid 9 shows that
    // none took place.
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT id FROM shot_text WHERE rowid=9")).asText(),
        QStringLiteral("ORPHAN"));
}

TEST_F(HistoryDatabaseTest, TextRowsKeepRecognisedTextAndFoldTheLetterD)
{
    struct Row {
        const char* name;
        bool hasFTS;
    };
    // The same expectations hold for both kinds of text table, so callers need not know which one
    // is in use.
    for (const Row row : { Row { "full text", true }, Row { "plain", false } }) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        auto db = HistoryDatabase::openWritable(folder.path());
        ASSERT_TRUE(db);
        // No module is called none, so the second case gets the plain table and createSchema
        // returns false.
        ASSERT_EQ(
            HistoryDatabase::createSchema(*db, row.hasFTS ? QStringLiteral("fts5") : QStringLiteral("none")),
            row.hasFTS);
        ASSERT_TRUE(db->run(QStringLiteral("INSERT INTO shots(id, date) VALUES('S', 1)")));
        // The table name differs between the two cases, so the queries below are put together from
        // it.
        const QString table = HistoryDatabase::textTable(row.hasFTS);

        // No text has been recognised yet, so the row is made with an empty body and an empty
        // string comes back.
        EXPECT_EQ(HistoryDatabase::rewriteTextRow(
                      *db, row.hasFTS, QStringLiteral("S"), QStringLiteral("Mail"), std::nullopt),
            QString());
        ASSERT_TRUE(
            HistoryDatabase::storeText(*db, row.hasFTS, QStringLiteral("S"), QStringLiteral("Đơn đặt hàng")));
        // Storing text also marks the shot as read, without a separate call.
        EXPECT_EQ(scalar(*db, QStringLiteral("SELECT indexed FROM shots")).asInteger(), 1);
        // Fold is the body with đ and Đ replaced, a space, and the window title. Other accents
        // stay, the app name is left out, and without a title the space ends the string.
        EXPECT_EQ(scalar(*db, QStringLiteral("SELECT fold FROM ") + table).asText(),
            QStringLiteral("Dơn dặt hàng "));

        // A second recording with a window title keeps the text and folds the title in.
        EXPECT_EQ(HistoryDatabase::rewriteTextRow(
                      *db, row.hasFTS, QStringLiteral("S"), QStringLiteral("Mail"), QStringLiteral("đi")),
            QStringLiteral("Đơn đặt hàng"));
        // The second call replaces the row instead of adding one, otherwise a search could find
        // the shot twice.
        EXPECT_EQ(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM ") + table).asInteger(), 1);
        // The title đi is folded to di and follows the space that ended the string before.
        EXPECT_EQ(scalar(*db, QStringLiteral("SELECT fold FROM ") + table).asText(),
            QStringLiteral("Dơn dặt hàng di"));
        EXPECT_EQ(scalar(*db, QStringLiteral("SELECT window FROM ") + table).asText(), QStringLiteral("đi"));
    }
}

TEST_F(HistoryDatabaseTest, AFileWithoutPrefixIndexesGetsThemAndKeepsEveryRow)
{
    struct Case {
        const char* name;
        bool leftover;
    };
    const Case cases[] = {
        { "a text table of an earlier build", false },
        // A move that was cut off (the program killed) left its table; nothing was committed.
        { "a leftover table of a move cut off", true },
    };
    // Puts each row, with its rowid, into one string so that whole tables can be compared as
    // lists. Joining with NULL would make the entire line NULL, hence the dash for a missing app
    // or window.
    const QString everyRow = QStringLiteral(
        "SELECT rowid || '|' || id || '|' || body || '|' || ifnull(app, '-') || '|' || ifnull(window, '-') "
        "|| '|' || fold AS line FROM shot_text ORDER BY rowid");
    const auto lines = [&](SQLiteDB& db) {
        QStringList all;
        for (const SQLiteDB::Row& row : db.query(everyRow))
            all << row.value(QStringLiteral("line")).asText().value_or(QString());
        return all;
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        // The fixture's helpers work on dir, so swapping in a new folder gives each case a file of
        // its own.
        dir.swap(folder);
        QStringList before;
        {
            auto raw = SQLiteDB::open(dir.filePath(HistoryDatabase::fileName()), false);
            ASSERT_TRUE(raw);
            ASSERT_TRUE(raw->exec(QString::fromLatin1(shotsSchema)));
            ASSERT_TRUE(raw->exec(QString::fromLatin1(textTableWithoutPrefixes)));
            // At version 2 migrate has nothing to do, so the text table still lacks its prefix
            // indexes when indexPrefixes is called.
            ASSERT_TRUE(raw->exec(QStringLiteral("PRAGMA user_version = 2")));
            ASSERT_TRUE(
                raw->exec(QStringLiteral("INSERT INTO shots(id, date) VALUES('A', 1), ('C', 2);"
                                         "INSERT INTO shot_text(rowid, id, body, app, window, fold) VALUES"
                                         "(1, 'A', 'invoice total', 'Safari', 'Bill', 'invoice total Bill'),"
                                         "(2, 'C', 'hoá đơn', 'Mail', NULL, 'hoá don '),"
                                         "(9, 'ORPHAN', 'kept', NULL, NULL, 'kept ')")));
            if (row.leftover) {
                // It has a different column from the real text table, so the rebuild cannot simply
                // go on filling it.
                ASSERT_TRUE(raw->exec(QStringLiteral("CREATE TABLE shot_text_next(x)")));
            }
            // Taken before the upgrade and compared afterwards, so rowids, NULLs and the orphan
            // row must all come through unchanged.
            before = lines(*raw);
        }
        auto db = openAndPrepare();
        ASSERT_TRUE(db);
        EXPECT_EQ(HistoryDatabase::indexPrefixes(*db, true), HistoryDatabase::PrefixIndexes::added);
        EXPECT_TRUE(schemaOf(*db, QStringLiteral("shot_text")).endsWith(QStringLiteral(", prefix = '2 3')")));
        EXPECT_TRUE(schemaOf(*db, QStringLiteral("shot_text_next")).isEmpty());
        EXPECT_EQ(lines(*db), before);
        // Older builds read the same version and statements.
        EXPECT_EQ(scalar(*db, QStringLiteral("PRAGMA user_version")).asInteger(), 2);
        // Beginnings of two and three characters fit the new indexes, while the four of invo are
        // longer than either and must still work. The last query needs both words, invoice and
        // total.
        for (const char* match : { "\"in\"*", "\"inv\"*", "\"invo\"*", "\"do\"*", "\"in\"* \"to\"*" }) {
            SCOPED_TRACE(match);
            const SQLiteDB::Rows found
                = db->query(QStringLiteral("SELECT id FROM shot_text WHERE shot_text MATCH ? ORDER BY rowid"),
                    { Value::text(QString::fromUtf8(match)) });
            ASSERT_EQ(found.size(), 1);
            // The query with do reaches C through the folded don; the others begin words that only
            // A has.
            EXPECT_EQ(found[0].value(QStringLiteral("id")).asText(),
                QString::fromLatin1(QByteArray(match).contains("do") ? "C" : "A"));
        }
        // A second call finds the indexes and reports so, which makes it fit to run at each start.
        EXPECT_EQ(HistoryDatabase::indexPrefixes(*db, true), HistoryDatabase::PrefixIndexes::alreadyThere);
        // Closes the database before the swap hands the case's folder back to the local variable,
        // which deletes it at the end of the round.
        db.reset();
        dir.swap(folder);
    }
}

} // namespace
