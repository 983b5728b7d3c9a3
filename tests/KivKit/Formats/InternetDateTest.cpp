// Internet date-times as the stores and the share service write them: whole seconds only.
#include "KivKit/Formats/InternetDate.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace InternetDateTestLocal {

TEST(InternetDateTest, ParseTable)
{
    const QDateTime noon(QDate(2030, 1, 1), QTime(12, 0), QTimeZone::utc());
    struct Case {
        const char* name;
        QString text;
        std::optional<QDateTime> date;
    };
    // An offset is taken off to get UTC: 19:00 at +07:00 and 11:30 at -00:30 are both 12:00. In
    // the two rows at the ends, 9999-12-31T23:30 at -01:00 would be 00:30 in year 10000, and
    // 0001-01-01T00:30 at +01:00 would fall on the day before year 1.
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
        // Offsets past the ends of the years that can be written hold at those ends.
        { "far future past year 9999", QStringLiteral("9999-12-31T23:30:00-01:00"),
            QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), QTimeZone::utc()) },
        { "before year 1", QStringLiteral("0001-01-01T00:30:00+01:00"),
            QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc()) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QDateTime> parsed = InternetDate::parse(c.text);
        // Both sides must agree on whether there is a date before either is dereferenced; a
        // mismatch ends the test and leaves the later rows unrun.
        ASSERT_EQ(parsed.has_value(), c.date.has_value());
        if (parsed) {
            // Instants are compared, not the date objects, so the zone the parser hands back does
            // not matter.
            EXPECT_EQ(parsed->toMSecsSinceEpoch(), c.date->toMSecsSinceEpoch());
            // Whatever reads writes in the same form and reads back as the same instant.
            const std::optional<QDateTime> again = InternetDate::parse(InternetDate::format(*parsed));
            ASSERT_TRUE(again) << InternetDate::format(*parsed).toStdString();
            EXPECT_EQ(again->toMSecsSinceEpoch(), parsed->toMSecsSinceEpoch());
        }
    }
}

TEST(InternetDateTest, FormatIsUtcWholeSecondsAndReadsBack)
{
    // 10:04:05.900 at +07:00 is 03:04:05.900 UTC; the fraction is cut, not rounded up to 06.
    const QDateTime local(QDate(2025, 1, 2), QTime(10, 4, 5, 900), QTimeZone(7 * 3600));
    EXPECT_EQ(InternetDate::format(local), QStringLiteral("2025-01-02T03:04:05Z"));
    // Compared in seconds, since the 900 ms do not survive formatting.
    EXPECT_EQ(InternetDate::parse(InternetDate::format(local))->toSecsSinceEpoch(), local.toSecsSinceEpoch());
}

} // namespace InternetDateTestLocal
