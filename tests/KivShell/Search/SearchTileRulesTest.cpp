/*
 * Checks the rules that decide what a search tile shows: its menu, the marked words, the shortened
 * snippet and the line of details. Each rule is called directly with plain values, without a store
 * or a window, mostly from tables of named cases. Snippet fitting takes a measuring function, so
 * the tests replace real text layout with a simple character-based one and use the same function
 * to check that the result fits.
 */
#include "KivShell/Search/SearchTileRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using Item = SearchTileRules::MenuItem;

TEST(SearchTileRules, MenuItemsFollowTheEntry)
{
    // The optional fields separate "not set" from "set but empty". An empty source must give the
    // same menu as none.
    struct Case {
        const char* name;
        std::optional<QString> file;
        std::optional<QByteArray> bookmark;
        std::optional<QString> source;
        QList<Item> expected;
    };
    const QList<Item> plain { Item::open, Item::divider, Item::remove };
    // A path or a bookmark alone is enough for both file actions; the entry does not need the two
    // together.
    const QList<Item> withFile { Item::open, Item::reveal, Item::copyImage, Item::divider, Item::remove };
    const Case cases[] = {
        { "no file, no bookmark, no source", {}, {}, {}, plain },
        { "a saved file", QStringLiteral("/home/u/a.png"), {}, {}, withFile },
        { "a bookmark alone", {}, QByteArray("b"), {}, withFile },
        { "a web page", {}, {}, QStringLiteral("https://example.com/page"),
            { Item::open, Item::openSource, Item::divider, Item::remove } },
        { "mail and phone links open", {}, {}, QStringLiteral("mailto:a@b.c"),
            { Item::open, Item::openSource, Item::divider, Item::remove } },
        { "tel", {}, {}, QStringLiteral("tel:+84123"),
            { Item::open, Item::openSource, Item::divider, Item::remove } },
        // Stored sources are outside input: local files and our own scheme never open from here.
        { "file scheme", {}, {}, QStringLiteral("file:///etc/passwd"), plain },
        { "own scheme", {}, {}, QStringLiteral("vantle://capture"), plain },
        { "not an address", {}, {}, QStringLiteral("just words"), plain },
        { "empty", {}, {}, QString(), plain },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryEntry entry;
        entry.id = QStringLiteral("A");
        entry.fileURL = c.file;
        entry.bookmarkData = c.bookmark;
        entry.sourceURL = c.source;
        EXPECT_EQ(SearchTileRules::menuItems(entry), c.expected);
    }
}

// Ranges count positions in the original text, not in a form stripped of accents. Cutting the
// parts out of that text exposes a wrong offset: the decomposed "công" is five units long although
// the query "cong" has four.
QStringList highlightedParts(const QString& text, const QString& query)
{
    QStringList parts;
    for (const TextFolding::Range& range : SearchTileRules::highlights(text, query))
        parts.append(text.mid(range.start, range.length));
    return parts;
}

TEST(SearchTileRules, HighlightsMarkTheWordsTheQueryMatched)
{
    struct Case {
        const char* name;
        QString snippet;
        QString query;
        QStringList expected;
    };
    // Ranges come in text order whatever the order of the query: "due invoice" gives positions 0,
    // 14 and 22. For "sai saigon" both words start at 0 with lengths 3 and 6, and must come back
    // as one range of 6.
    const Case cases[] = {
        { "accents and case", QStringLiteral("…Cộng hoà xã hội, công dân…"), QStringLiteral("cong"),
            { QStringLiteral("Cộng"), QStringLiteral("công") } },
        { "two words, every occurrence, in text order", QStringLiteral("invoice paid; invoice due"),
            QStringLiteral("due invoice"),
            { QStringLiteral("invoice"), QStringLiteral("invoice"), QStringLiteral("due") } },
        { "a prefix marks the start of a word", QStringLiteral("Payment received"), QStringLiteral("pay"),
            { QStringLiteral("Pay") } },
        // The store matched words that start with the query word; text inside a word was not a match.
        { "not inside a word", QStringLiteral("repay"), QStringLiteral("pay"), {} },
        { "punctuation splits the query as the store does", QStringLiteral("order 42 shipped"),
            QStringLiteral("order-42"), { QStringLiteral("order"), QStringLiteral("42") } },
        { "only punctuation marks nothing", QStringLiteral("a, b"), QStringLiteral(",,"), {} },
        { "overlapping words merge", QStringLiteral("Saigon"), QStringLiteral("sai saigon"),
            { QStringLiteral("Saigon") } },
        { "decomposed snippet keeps whole letters", QStringLiteral("co\u0302ng"), QStringLiteral("cong"),
            { QStringLiteral("co\u0302ng") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(highlightedParts(c.snippet, c.query), c.expected);
    }
}

// Two lines of `width` characters that wrap at spaces, as the tile's layout wraps its words; a word
// longer than a line is broken. What the two lines hold, from the start of the text.
std::function<qsizetype(const QString&)> twoLinesOf(qsizetype width)
{
    // Returns how many characters fit, so a result equal to the text's size means that all of it
    // fits. With width 20, "Quarterly report: revenue grew in the northern region." breaks after
    // "report:" and again after "the", which gives 38.
    return [width](const QString& text) {
        qsizetype at = 0;
        for (int line = 0; line < 2 && at < text.size(); ++line) {
            qsizetype end = std::min(at + width, text.size());
            if (end < text.size() && !text.at(end).isSpace()) {
                const qsizetype space = text.lastIndexOf(QLatin1Char(' '), end - 1);
                // A space before `at` belongs to an earlier line, and breaking there would move
                // backwards. The word is then split at the full width, so a 45-letter word fills
                // two lines of 20 and the result is 40.
                if (space >= at)
                    end = space;
            }
            // Spaces at a break take no room on either line, so the next line starts with a word.
            while (end < text.size() && text.at(end).isSpace())
                ++end;
            at = end;
        }
        return at;
    };
}

TEST(SearchTileRules, AFittedSnippetShowsItsMatchesAndSaysWhereItIsCut)
{
    struct Case {
        const char* name;
        QString snippet;
        QString query;
        QString expected;
    };
    // The ellipsis counts towards the space: the long word keeps 39 letters plus "…" to fill 40.
    // In the late match, "…failed because of a" and "missing certificate." are 20 characters each,
    // so not one more word could stay in front.
    const Case cases[] = {
        { "fits as it is", QStringLiteral("…missing certificate."), QStringLiteral("certificate"),
            QStringLiteral("…missing certificate.") },
        { "line breaks become spaces", QStringLiteral("one\ntwo"), QStringLiteral("two"),
            QStringLiteral("one two") },
        { "cut after a word, the match early",
            QStringLiteral("Quarterly report: revenue grew in the northern region."),
            QStringLiteral("quarterly"), QStringLiteral("Quarterly report: revenue grew in the…") },
        // The match in a third line: words go from the start until it shows.
        { "a late match is brought into view",
            QStringLiteral("…The deployment pipeline failed because of a missing certificate."),
            QStringLiteral("\"missing certificate\""),
            QStringLiteral("…failed because of a missing certificate.") },
        { "words without accents match the accented text",
            QStringLiteral("…Lorem ipsum dolor sit amet consectetur tăng trưởng ở miền Bắc."),
            QStringLiteral("tang truong"), QStringLiteral("…amet consectetur tăng trưởng ở miền…") },
        { "both ends cut",
            QStringLiteral("alpha beta gamma delta epsilon zebrafish eta theta iota kappa lambda"),
            QStringLiteral("zebrafish"), QStringLiteral("…beta gamma delta epsilon zebrafish…") },
        { "no match shown cuts the end only", QStringLiteral("alpha beta gamma delta epsilon zeta eta theta"),
            QStringLiteral("omega"), QStringLiteral("alpha beta gamma delta epsilon zeta…") },
        { "a word longer than the lines", QStringLiteral("Pneumonoultramicroscopicsilicovolcanoconiosis"),
            QStringLiteral("x"), QStringLiteral("Pneumonoultramicroscopicsilicovolcanoco…") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString fitted = SearchTileRules::fittedSnippet(c.snippet, c.query, twoLinesOf(20));
        EXPECT_EQ(fitted, c.expected);
        // The measure cannot exceed the text's size, so this holds just when the whole fitted
        // text, ellipses included, lies within the two lines.
        EXPECT_GE(twoLinesOf(20)(fitted), fitted.size());
    }
}

TEST(SearchTileRules, MetaLineDropsMissingParts)
{
    HistoryEntry entry;
    EXPECT_EQ(SearchTileRules::metaLine(entry, QStringLiteral("Today 10:00")), QStringLiteral("Today 10:00"));
    entry.appName = QStringLiteral("Firefox");
    EXPECT_EQ(SearchTileRules::metaLine(entry, QStringLiteral("Today 10:00")),
        QStringLiteral("Firefox · Today 10:00"));
    // An app name that is set but empty counts as missing, like one that was never set. The
    // separator appears just between two present parts, so with both gone the line is empty.
    entry.appName = QString();
    EXPECT_EQ(SearchTileRules::metaLine(entry, QString()), QString());
}

} // namespace
