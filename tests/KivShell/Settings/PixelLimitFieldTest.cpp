/*
 * Checks how the pixel limit field formats a number and reads typed text, through static functions
 * that need no widget.
 */
#include "KivShell/Settings/PixelLimitField.h"

#include <gtest/gtest.h>

namespace {

TEST(PixelLimitFieldRules, GroupsDigitsByThreeWithASpace)
{
    // Groups are counted from the right, so the first may be shorter: 1234567 becomes "1 234 567",
    // and 999 gets no space.
    EXPECT_EQ(PixelLimitField::grouped(20000), QStringLiteral("20 000"));
    EXPECT_EQ(PixelLimitField::grouped(200000), QStringLiteral("200 000"));
    EXPECT_EQ(PixelLimitField::grouped(1000), QStringLiteral("1 000"));
    EXPECT_EQ(PixelLimitField::grouped(999), QStringLiteral("999"));
    EXPECT_EQ(PixelLimitField::grouped(1234567), QStringLiteral("1 234 567"));
}

TEST(PixelLimitFieldRules, TypingAndReturn)
{
    struct Case {
        const char* name;
        QString text;
        std::optional<qint64> typed; // what typing stores (none: nothing)
        qint64 submitted; // what Return stores, with 20 000 stored before
    };
    // Typing stores nothing below 1000, while Return raises such a value to 1000; both cap at
    // 200000. Text without a usable number keeps the stored 20000 on Return. Twenty digits exceed
    // what `qint64` can hold and count as unusable, not as over the cap.
    const Case cases[] = {
        { "under the minimum", QStringLiteral("999"), std::nullopt, 1000 },
        { "the minimum", QStringLiteral("1000"), 1000, 1000 },
        { "over the cap", QStringLiteral("250000"), 200000, 200000 },
        { "grouped with a space", QStringLiteral("12 345"), 12345, 12345 },
        { "partial entry", QStringLiteral("12"), std::nullopt, 1000 },
        { "500 on Return", QStringLiteral("500"), std::nullopt, 1000 },
        { "empty", QString(), std::nullopt, 20000 },
        { "letters and signs dropped", QStringLiteral("-3x000px"), 3000, 3000 },
        { "twenty digits", QStringLiteral("12345678901234567890"), std::nullopt, 20000 },
        { "non-ASCII digits", QStringLiteral("\u0663\u0660\u0660\u0660"), std::nullopt, 20000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PixelLimitField::typed(c.text), c.typed);
        // The second argument is the stored value to fall back on.
        EXPECT_EQ(PixelLimitField::submitted(c.text, 20000), c.submitted);
    }
}

} // namespace
