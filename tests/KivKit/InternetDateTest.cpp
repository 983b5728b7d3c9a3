// Internet date-times as the stores and the share service write them: whole seconds only.
#include "KivKit/InternetDate.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace InternetDateTestLocal {

TEST(InternetDateTest, ParseTable)
{
    // The rows that parse all name this one instant: 19:00 at +07:00 and 11:30 at -00:30 are both
    // 12:00 UTC.
    const QDateTime noon(QDate(2030, 1, 1), QTime(12, 0), QTimeZone::utc());
    struct Case {
        const char* name;
        QString text;
        std::optional<QDateTime> date;
    };
    const QList<Case> cases {
        { "UTC", QStringLiteral("2030-01-01T12:00:00Z"), noon },
        { "offset", QStringLiteral("2030-01-01T19:00:00+07:00"), noon },
        { "negative offset", QStringLiteral("2030-01-01T11:30:00-00:30"), noon },
        { "fractional seconds mean no date", QStringLiteral("2030-01-01T12:00:00.5Z"), std::nullopt },
        { "no zone", QStringLiteral("2030-01-01T12:00:00"), std::nullopt },
        { "date only", QStringLiteral("2030-01-01"), std::nullopt },
        { "impossible day", QStringLiteral("2030-02-30T12:00:00Z"), std::nullopt },
        { "blank around", QStringLiteral(" 2030-01-01T12:00:00Z"), std::nullopt },
        { "empty", QString(), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QDateTime> parsed = InternetDate::parse(c.text);
        ASSERT_EQ(parsed.has_value(), c.date.has_value());
        if (parsed) {
            // The check above makes both sides present or both absent, so the expected date can be
            // read here. Milliseconds since the epoch compare the instant alone, whatever zone the
            // parsed value carries.
            EXPECT_EQ(parsed->toMSecsSinceEpoch(), c.date->toMSecsSinceEpoch());
        }
    }
}

TEST(InternetDateTest, FormatIsUtcWholeSecondsAndReadsBack)
{
    // 10:04:05.900 seven hours east of UTC is 03:04:05.900 UTC. The text must end in 05, so the
    // 900 ms are dropped, not rounded up to 06.
    const QDateTime local(QDate(2025, 1, 2), QTime(10, 4, 5, 900), QTimeZone(7 * 3600));
    EXPECT_EQ(InternetDate::format(local), QStringLiteral("2025-01-02T03:04:05Z"));
    // Compared in seconds because the text has lost the 900 ms; in milliseconds the two would
    // differ.
    EXPECT_EQ(InternetDate::parse(InternetDate::format(local))->toSecsSinceEpoch(), local.toSecsSinceEpoch());
}

} // namespace InternetDateTestLocal
