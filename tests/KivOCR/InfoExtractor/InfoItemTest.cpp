/*
 * Checks what an InfoItem offers once it has been found: its text as a calendar event, whether its
 * address may be opened, and its label. The calendar text is compared exactly, which works because
 * the identifier and the current time are passed in.
 */
#include "KivOCR/InfoExtractor/InfoItem.h"

#include "tests/KivOCR/support/OCRTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(InfoItemCalendar, TimedEventsInUtcAndAllDayEventsOnLocalDays)
{
    const QUuid uid = QUuid::fromString(QStringLiteral("{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}"));
    const QDateTime now(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC);
    const QDateTime start(QDate(2025, 3, 5), QTime(7, 30), Qt::UTC);
    // A timed event gets a length of one hour, 07:30 to 08:30 UTC. The identifier is written in
    // capitals without its braces, and each line ends in CR LF.
    EXPECT_EQ(InfoItem::calendarText(QStringLiteral("Event"), start, false, uid, now),
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Olvenna//Vantle//EN\r\nBEGIN:VEVENT\r\n"
        "UID:0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0@vantle\r\nDTSTAMP:20250102T030405Z\r\n"
        "DTSTART:20250305T073000Z\r\nDTEND:20250305T083000Z\r\nSUMMARY:Event\r\nEND:VEVENT\r\nEND:"
        "VCALENDAR\r\n");
    // Local midnight, because an all-day event is written by its local day; going through UTC
    // would move it to 30 December east of Greenwich. The end date is exclusive, so one day on 31
    // December ends on 20250101.
    const QDateTime localMidnight(QDate(2024, 12, 31), QTime(0, 0));
    const QString allDay = InfoItem::calendarText(QStringLiteral("Sự kiện"), localMidnight, true, uid, now);
    EXPECT_TRUE(allDay.contains("\r\nDTSTART;VALUE=DATE:20241231\r\nDTEND;VALUE=DATE:20250101\r\n"));
    EXPECT_TRUE(allDay.contains("\r\nSUMMARY:Sự kiện\r\n"));
}

TEST(InfoItemOpen, OnlySafeSchemesOpen)
{
    struct Row {
        const char* url;
        bool openable;
    };
    // The scheme decides: web, mail and telephone addresses open, while files, shares, scripts and
    // the vantle scheme are refused.
    const Row rows[] = {
        { "https://example.com", true },
        { "http://example.com", true },
        { "mailto:a@b.vn", true },
        { "tel:+84912345678", true },
        { "file:///etc/passwd", false },
        { "vantle://capture/area", false },
        { "smb://host/share", false },
        { "javascript:alert(1)", false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(InfoItem::isOpenable(QUrl(QString::fromLatin1(row.url))), row.openable);
    }
}

TEST(InfoItemLabel, FollowsTheInterfaceLanguage)
{
    InfoItem item;
    // The same item changes kind below, so the label has to be worked out at each call. A total is
    // labelled as money, "Tiền".
    item.kind = InfoItem::Kind::total;
    OCRTestSupport::LanguageScope vietnamese(AppLanguage::vi);
    EXPECT_EQ(item.kindLabel(), QStringLiteral("Tiền"));
    item.kind = InfoItem::Kind::date;
    EXPECT_EQ(item.kindLabel(), QStringLiteral("Ngày"));
    EXPECT_EQ(fromRaw<InfoItem::Kind>(QStringLiteral("address")), InfoItem::Kind::address);
    // An unknown name gives no kind at all instead of falling back to some default.
    EXPECT_EQ(fromRaw<InfoItem::Kind>(QStringLiteral("street")), std::nullopt);
}

} // namespace
