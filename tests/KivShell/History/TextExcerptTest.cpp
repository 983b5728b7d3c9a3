/*
 * Compares the excerpt() SQL function with FTS5's snippet() on a real history database. The
 * fixture opens the database and creates its schema, add() stores a text, and both() runs the two
 * functions side by side in one query, so they work on the same match and the same row. One test
 * uses hand-picked texts for single cases and another uses generated texts for breadth. The last
 * one checks that unusable arguments make the query fail.
 */
#include "KivShell/History/TextExcerpt.h"

#include "KivShell/History/HistoryDatabase.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Value = SQLiteDB::Value;

// The excerpt must be, byte for byte, what the full-text index's own snippet() gives without
// markers: the same window of words, the same ellipses, the same text between the words.
class TextExcerptTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Declared after dir so that it is destroyed first: the connection closes before its folder is
    // deleted.
    std::unique_ptr<SQLiteDB> db;

    void SetUp() override
    {
        db = HistoryDatabase::openWritable(dir.path());
        ASSERT_TRUE(db);
        ASSERT_TRUE(HistoryDatabase::createSchema(*db));
    }

    // A body without a value is not the same as an empty one: it is bound through optionalText,
    // and only the folded column treats it as an empty string.
    void add(const QString& id, const std::optional<QString>& body, const QString& window = QString())
    {
        ASSERT_TRUE(db->run(
            QStringLiteral("INSERT INTO shot_text(id, body, app, window, fold) VALUES(?,?,?,?,?)"),
            { Value::text(id), Value::optionalText(body), Value::text(QStringLiteral("Mail")),
                Value::text(window), Value::text(HistoryDatabase::fold(body.value_or(QString()), window)) }));
    }

    // Every row the match finds, with snippet()'s text and the excerpt's.
    struct Pair {
        // The two texts stay optional so that a null from one function and an empty string from
        // the other count as a difference.
        QString id;
        std::optional<QString> snippet;
        std::optional<QString> excerpt;
    };
    // Runs both functions with the same column, ellipsis and token count; the count is bound
    // twice, once for each. It uses queryChecked() because query() would return the rows before an
    // error, and those could all agree. The check on the result is an EXPECT, since an ASSERT
    // cannot be used in a function that returns a value; after a failure the list is simply empty.
    std::vector<Pair> both(const QString& match, int tokens)
    {
        std::vector<Pair> pairs;
        const std::optional<SQLiteDB::Rows> rows = db->queryChecked(
            QStringLiteral(
                "SELECT id, snippet(shot_text, 1, '', '', '…', ?) AS a, excerpt(shot_text, 1, '…', ?) "
                "AS b FROM shot_text WHERE shot_text MATCH ? ORDER BY rowid"),
            { Value::integer(tokens), Value::integer(tokens), Value::text(match) });
        EXPECT_TRUE(rows.has_value());
        for (const SQLiteDB::Row& row : rows.value_or(SQLiteDB::Rows())) {
            pairs.push_back(Pair { row.value(QStringLiteral("id")).asText().value_or(QString()),
                row.value(QStringLiteral("a")).asText(), row.value(QStringLiteral("b")).asText() });
        }
        return pairs;
    }

    // A negative expectedRows skips the check of the count. With no rows the loop compares nothing
    // and passes, so a caller that leaves the count out has to make sure in another way that its
    // queries match.
    void expectSame(const QString& match, int tokens, int expectedRows = -1)
    {
        const std::vector<Pair> pairs = both(match, tokens);
        if (expectedRows >= 0) {
            EXPECT_EQ(static_cast<int>(pairs.size()), expectedRows);
        }
        for (const Pair& pair : pairs) {
            SCOPED_TRACE(pair.id.toStdString());
            EXPECT_EQ(pair.excerpt, pair.snippet);
        }
    }
};

TEST_F(TextExcerptTest, GivesSnippetsTextForEveryKindOfText)
{
    struct Row {
        const char* name;
        const char* body; // nullptr: no text at all
        const char* window;
        const char* match;
    };
    // In the row with "invoice total", the words stand at places 5 and 12, then at 20 and 22, of
    // 23. A window of 10 can hold either pair, a window of 4 only the second, and a window of 2
    // neither, so the sizes below force different choices from one text.
    const Row rows[] = {
        { "shorter than the excerpt", "Tổng tiền: 1.200.000đ.", "", "tiền" },
        { "text before the first word and after the last", "  — «hoá đơn» điện tử!!  ", "", "hoá" },
        { "the match near the end", "một hai ba bốn năm sáu bảy tám chín mười mười một mười hai hoá đơn cuối",
            "", "cuối" },
        { "the match at the start of a long text",
            "hoá đơn một hai ba bốn năm sáu bảy tám chín mười mười một mười hai mười ba", "", "hoá" },
        // A sentence start ("." or ":" and whitespace) draws the window back to it; a point inside
        // a number does not.
        { "a sentence holds the match",
            "Đầu trang có chữ. Hóa đơn số 1.200 của công ty cổ phần tháng năm mà ai cũng biết rõ ràng", "",
            "công" },
        { "a colon, then a line break",
            "Phone 555 0147 and more words here\nEmail:\n\tan at example dot vn and so on", "", "example" },
        { "two words apart: the window with both wins",
            "alpha beta gamma delta invoice epsilon zeta eta theta iota kappa total lambda mu nu xi omicron "
            "pi rho invoice sigma total tau",
            "", "invoice total" },
        { "the same word again and again", "ba ba ba ba ba ba ba ba ba ba ba ba ba ba ba ba ba ba ba", "",
            "ba" },
        { "a phrase of two words", "one two three four five six seven eight nine ten hoá đơn eleven twelve",
            "", "\"hoá đơn\"" },
        { "a prefix", "đơn giá bàn ghế bàngiao bánh bàng", "", "bàn*" },
        { "found only in the window title", "nothing to see here at all in this body of text today", "Inbox",
            "inbox" },
        { "an empty text found by its title", "", "Inbox", "inbox" },
        { "no text found by its title", nullptr, "Inbox", "inbox" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString id = QString::fromUtf8(row.name);
        // Keeps nullptr and "" apart: the first is stored as no body, the second as an empty one.
        add(id, row.body ? std::optional<QString>(QString::fromUtf8(row.body)) : std::nullopt,
            QString::fromUtf8(row.window));
        // Not one token: older SQLite reads a window ending at token 0 as no window at all.
        for (const int tokens : { 2, 4, 10, 64 }) {
            SCOPED_TRACE(tokens);
            const std::vector<Pair> pairs = both(QString::fromUtf8(row.match), tokens);
            ASSERT_EQ(pairs.size(), 1u);
            EXPECT_EQ(pairs.front().excerpt, pairs.front().snippet);
        }
        // Empties the table so that the next row's match can find only its own text; the check for
        // exactly one pair depends on it.
        db->run(QStringLiteral("DELETE FROM shot_text"));
    }
}

// Long texts of a small vocabulary with sentences, numbers and line breaks, as recognised screens
// read: every row of every query agrees.
TEST_F(TextExcerptTest, AgreesOverManyLongTexts)
{
    static const char* const words[] = { "ba", "bà", "bàn", "bàngiao", "đơn", "hoá", "invoice", "tổng",
        "tiền", "1.200", "x", "xanh", "điện", "thoại", "a", "the" };
    // A plain space fills four of the eleven places, so words mostly run on without a break. The
    // "." with no space after it puts points between words that must not be taken for the start of
    // a sentence.
    static const char* const gaps[] = { " ", " ", " ", " ", "\n", ". ", ": ", ", ", " - ", ".", ":\t" };
    // The fixed seed gives the same texts on every run, so a failure can be repeated. Changing the
    // word lists or the order of the draws changes all the texts after that point.
    QRandomGenerator random(7);
    // One transaction for all 200 inserts spares a commit for each of them.
    db->exec(QStringLiteral("BEGIN"));
    for (int shot = 0; shot < 200; ++shot) {
        QString text;
        // bounded(300) gives 0 to 299, so a text has 1 to 300 words and is never empty.
        const int count = 1 + static_cast<int>(random.bounded(300));
        for (int i = 0; i < count; ++i) {
            text += QString::fromUtf8(words[random.bounded(static_cast<int>(std::size(words)))]);
            text += QString::fromUtf8(gaps[random.bounded(static_cast<int>(std::size(gaps)))]);
        }
        add(QStringLiteral("S%1").arg(shot), text);
    }
    db->exec(QStringLiteral("COMMIT"));
    // "1" is not in the word list and is found only as a part of "1.200". The last query has four
    // words, more than a window of 3 can hold, so a choice among them is forced there.
    const char* const matches[]
        = { "\"bàn\"", "\"ba\"*", "\"hoá\" \"invoice\"", "\"điện\" \"thoại\" \"xanh\"", "\"1\"", "\"x\"",
              "\"tổng\"* \"tiền\"*", "\"the\" \"a\" \"ba\" \"đơn\"" };
    for (const char* match : matches) {
        SCOPED_TRACE(match);
        for (const int tokens : { 3, 10, 25 }) {
            SCOPED_TRACE(tokens);
            expectSame(QString::fromUtf8(match), tokens);
        }
    }
    // The texts hold what the rows are there for: matches in most of them.
    EXPECT_GT(both(QStringLiteral("\"ba\"*"), 10).size(), 150u);
}

TEST_F(TextExcerptTest, RejectsArgumentsItCannotAnswer)
{
    // The row has to match the query below. Without a matching row excerpt() would not be run, and
    // a bad column or count could go unnoticed.
    add(QStringLiteral("one"), QStringLiteral("hoá đơn điện tử"));
    // The calls are, in order, one argument short, a column past the last, a negative column, and
    // token counts just outside the accepted 1 to 64.
    const char* const calls[]
        = { "excerpt(shot_text, 1, '…')", "excerpt(shot_text, 9, '…', 10)", "excerpt(shot_text, -1, '…', 10)",
              "excerpt(shot_text, 1, '…', 0)", "excerpt(shot_text, 1, '…', 65)" };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        EXPECT_FALSE(db->queryChecked(QStringLiteral("SELECT ") + QString::fromUtf8(call)
                           + QStringLiteral(" FROM shot_text WHERE shot_text MATCH 'hoa'"))
                         .has_value());
    }
}

} // namespace
