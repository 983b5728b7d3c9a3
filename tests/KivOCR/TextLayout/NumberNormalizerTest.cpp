/*
 * Checks how number texts seen on screens are reduced to plain digits with one decimal separator,
 * and how they convert to and from double. A text that cannot be read as a number gives nullopt
 * rather than a partial result. The accepted and refused spellings share one table, so a change to
 * the rules can be judged against both at once.
 */
#include "KivOCR/TextLayout/NumberNormalizer.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

struct Row {
    QString text;
    std::optional<QString> number;
};

const Row cases[] = {
    { "1.234.567", "1234567" },
    { "1,234.56", "1234.56" },
    { "1.234,56", "1234.56" },
    { "12,5", "12.5" },
    { "0,5", "0.5" },
    { "0.500", "0.500" },
    { "1 234 567,89", "1234567.89" },
    { "1\u00A0234", "1234" },
    { "50.000 ₫", "50000" },
    { "VND 1,000,000", "1000000" },
    { "\u22123,5", "-3.5" },
    { "-1.234", "-1234" },
    { "+12.5", "12.5" },
    { "+1234", "1234" },
    { "$007", "007" },
    { "  42\n", "42" },
    { "1.234", "1234" },
    { "1,234", "1234" },
    // Not numbers.
    { "", std::nullopt },
    { "abc", std::nullopt },
    { "50%", std::nullopt },
    { "12a", std::nullopt },
    { "1.", std::nullopt },
    { "007", std::nullopt },
    { "0123", std::nullopt },
    { "01.5", std::nullopt },
    { "1234.567", std::nullopt },
    { "1.23.45", std::nullopt },
    { "0 123", std::nullopt },
    { "12 34", std::nullopt },
    { "+84912345678", std::nullopt },
    { "+84 912 345 678", std::nullopt },
    { "+123456", std::nullopt },
};

TEST(NumberNormalizer, NormalisesTheNumberWritingOfScreens)
{
    // One separator followed by three digits is a thousands mark, so "1.234" gives 1234. A leading
    // zero makes it a decimal mark, so "0.500" stays. "1234.567" fits neither reading and is
    // refused. A bare "007" is refused, but a currency sign lets it through.
    for (const Row& row : cases) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(NumberNormalizer::normalize(row.text), row.number);
    }
    // The second argument sets the decimal separator of the output, not of the input.
    EXPECT_EQ(
        NumberNormalizer::normalize(QStringLiteral("12.5"), QStringLiteral(",")), QStringLiteral("12,5"));
}

TEST(NumberNormalizer, ParsesIndependentlyOfTheProcessLocale)
{
    // Under a locale with a decimal comma, C parsing functions would read "12.5" as 12.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The name is copied because a later setlocale call may overwrite the string it returned.
    const std::string saved = previous ? previous : "C";
    // setlocale returns null for a locale that is not installed, so the second name is tried only
    // then. With neither installed, the checks run under the current locale.
    std::setlocale(LC_NUMERIC, "vi_VN.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(NumberNormalizer::doubleValue(QStringLiteral("12.5")), 12.5);
    EXPECT_EQ(NumberNormalizer::doubleValue(QStringLiteral("-1.234")), -1234.0);
    EXPECT_EQ(NumberNormalizer::doubleValue(QStringLiteral("abc")), std::nullopt);
    EXPECT_EQ(NumberNormalizer::numberText(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(NumberNormalizer::numberText(150000), QStringLiteral("150000"));
    // Far outside the range of a 64-bit integer, still written out without an exponent.
    EXPECT_EQ(NumberNormalizer::numberText(1e20), QStringLiteral("100000000000000000000"));
    // The locale belongs to the whole process, so it is put back for the tests that follow. The
    // checks above are EXPECT, which do not return early and skip this.
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
