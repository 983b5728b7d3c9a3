/*
 * Tests search that ignores case and accents, where the text compared is folded but the hits must
 * point into the original. Folding can shorten a text, so most cases check that a hit is carried
 * back to the right letters. The helper cuts the hits out of the original, and the tests compare
 * those pieces.
 */
#include "KivShell/History/TextFolding.h"

#include <gtest/gtest.h>

namespace {

using Ranges = QList<TextFolding::Range>;

// Turns ranges into the text they cover, so a start or length that is off shows up as a wrong
// piece. Lengths are in UTF-16 units, as QString counts them.
QStringList marked(const QString& text, const Ranges& ranges)
{
    QStringList parts;
    for (const TextFolding::Range& range : ranges)
        parts.append(text.mid(range.start, range.length));
    return parts;
}

TEST(TextFolding, FindMarksWholeLettersOfTheOriginal)
{
    // The first word has 6 units but folds to the 4 of "cong", so its hit must be 6 long. "vie"
    // starts at 7 and covers 5 units, its two marks included.
    const QString decomposedCong = QStringLiteral("Co\u0302\u0323ng vie\u0323\u0302c");
    struct Case {
        const char* name;
        QString haystack;
        QString needle;
        QStringList expected;
    };
    // In "aaaa" the search goes on after each hit, giving 0 and 2 but not 1. The emoji takes two
    // units, so "Café" starts at 3; counting it as one would cut out " Caf".
    const Case cases[] = {
        { "lower case without accents marks capitals with accents", QStringLiteral("Cộng hoà, công việc"),
            QStringLiteral("cong"), { QStringLiteral("Cộng"), QStringLiteral("công") } },
        // Each decomposed letter carries its marks: the hit must not end between a letter and them.
        { "decomposed text", decomposedCong, QStringLiteral("cong"), { QStringLiteral("Co\u0302\u0323ng") } },
        { "a hit ending on a decomposed letter takes its marks", decomposedCong, QStringLiteral("vie"),
            { QStringLiteral("vie\u0323\u0302") } },
        { "đ is d both ways", QStringLiteral("Đà Nẵng, đường"), QStringLiteral("da"),
            { QStringLiteral("Đà") } },
        { "a query with đ finds d", QStringLiteral("Duong"), QStringLiteral("đương"),
            { QStringLiteral("Duong") } },
        { "hits do not overlap", QStringLiteral("aaaa"), QStringLiteral("aa"),
            { QStringLiteral("aa"), QStringLiteral("aa") } },
        { "no hit", QStringLiteral("Hello"), QStringLiteral("xyz"), {} },
        { "an empty needle finds nothing", QStringLiteral("Hello"), QString(), {} },
        { "a marks-only needle finds nothing", QStringLiteral("Hello"), QStringLiteral("\u0301"), {} },
        { "characters outside the basic plane keep their width", QStringLiteral("😀 Café"),
            QStringLiteral("cafe"), { QStringLiteral("Café") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(marked(c.haystack, TextFolding::find(c.haystack, c.needle)), c.expected);
    }
}

TEST(TextFolding, ContainsIgnoresCaseAndAccents)
{
    EXPECT_TRUE(TextFolding::contains(QStringLiteral("Một ly Café sữa"), QStringLiteral("CAFE")));
    EXPECT_TRUE(TextFolding::contains(QStringLiteral("cafe"), QStringLiteral("Café")));
    EXPECT_FALSE(TextFolding::contains(QStringLiteral("coffee"), QStringLiteral("cafe")));
    // An empty needle is not contained in anything here, unlike with QString::contains, which says
    // true.
    EXPECT_FALSE(TextFolding::contains(QStringLiteral("anything"), QString()));
    EXPECT_EQ(TextFolding::fold(QStringLiteral("Ưu ĐÃI")), QStringLiteral("uu dai"));
}

} // namespace
