/*
 * Checks the languages offered for text recognition and the rule for editing the stored choice.
 * The first test reads the offered list by position, with the interface in English. The second
 * feeds stored lists through toggled(), which returns a new list and leaves saving it to the
 * caller.
 */
#include "KivShell/Settings/RecognitionLanguages.h"
#include "KivKit/Language/Lang.h"

#include <gtest/gtest.h>

namespace {

TEST(RecognitionLanguages, OffersAllThirteenInOrderWhetherInstalledOrNot)
{
    // The titles compared below are English, so the shared language is set before the list is
    // built.
    Lang::shared().setCurrent(AppLanguage::en);
    const auto offered = RecognitionLanguages::offered();
    ASSERT_EQ(offered.size(), 13);
    EXPECT_EQ(offered.front().code, QStringLiteral("vi-VT"));
    EXPECT_EQ(offered.front().title, QStringLiteral("Vietnamese"));
    EXPECT_EQ(offered.back().code, QStringLiteral("th-TH"));
    EXPECT_EQ(offered[7].title, QStringLiteral("Chinese (Simplified)"));
}

TEST(RecognitionLanguages, TickingAppendsAndTheLastOneStays)
{
    const QStringList base { QStringLiteral("vi-VT"), QStringLiteral("en-US") };
    struct Case {
        const char* name;
        QStringList stored;
        QString code;
        bool on;
        // No value means the change was refused, which differs from an empty list.
        std::optional<QStringList> expected;
    };
    // List order is priority. Ticking vi-VT in [vi-VT, en-US] takes it out and appends it, giving
    // [en-US, vi-VT].
    const Case cases[] = {
        { "tick appends at lowest priority", base, QStringLiteral("ja-JP"), true,
            QStringList { QStringLiteral("vi-VT"), QStringLiteral("en-US"), QStringLiteral("ja-JP") } },
        { "ticking again moves it to the end", base, QStringLiteral("vi-VT"), true,
            QStringList { QStringLiteral("en-US"), QStringLiteral("vi-VT") } },
        { "untick removes every occurrence",
            { QStringLiteral("en-US"), QStringLiteral("xx-YY"), QStringLiteral("en-US"),
                QStringLiteral("vi-VT") },
            QStringLiteral("en-US"), false,
            QStringList { QStringLiteral("xx-YY"), QStringLiteral("vi-VT") } },
        { "the last language cannot go", { QStringLiteral("vi-VT") }, QStringLiteral("vi-VT"), false,
            std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecognitionLanguages::toggled(c.stored, c.code, c.on), c.expected);
    }
}

} // namespace
