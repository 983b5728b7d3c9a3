/*
 * Acts on a found item: compares it, labels its kind in the interface language and opens it.
 * open() sends a dated item to openCalendarEvent, which has calendarText compose an iCalendar
 * event, writes it to an .ics file and hands that file to the desktop. Other items go to the
 * desktop as a url once isOpenable has passed the scheme. calendarText takes the id and the
 * current time as arguments, so it reads no clock or random source itself.
 */
#include "KivOCR/InfoExtractor/InfoItem.h"

#include "KivKit/Language/Lang.h"
#include "Platform/AtomicFile.h"
#include "Platform/Numbers.h"
#include "Platform/PrivateTemp.h"

#include <QDesktopServices>
#include <QTimeZone>

bool InfoItem::operator==(const InfoItem& other) const
{
    // The id stays out because each item gets a random one by default, which would make two finds
    // of the same text unequal.
    return kind == other.kind && value == other.value && display == other.display;
}

QString InfoItem::kindLabel() const
{
    switch (kind) {
    case Kind::code:
        return Lang::pick(QStringLiteral("Code"), QStringLiteral("Mã"));
    case Kind::date:
        return hasTime ? Lang::pick(QStringLiteral("Time"), QStringLiteral("Giờ"))
                       : Lang::pick(QStringLiteral("Date"), QStringLiteral("Ngày"));
    case Kind::phone:
        return Lang::pick(QStringLiteral("Phone"), QStringLiteral("Điện thoại"));
    case Kind::link:
        return Lang::pick(QStringLiteral("Link"), QStringLiteral("Link"));
    case Kind::email:
        return Lang::pick(QStringLiteral("Email"), QStringLiteral("Email"));
    case Kind::money:
    case Kind::total:
        return Lang::pick(QStringLiteral("Money"), QStringLiteral("Tiền"));
    case Kind::address:
        return Lang::pick(QStringLiteral("Address"), QStringLiteral("Địa chỉ"));
    }
    // Reached only by a value outside the enum, since each kind returns above.
    return {};
}

bool InfoItem::isOpenable(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https")
            || scheme == QLatin1String("mailto") || scheme == QLatin1String("tel"));
}

void InfoItem::open() const
{
    // A date item that holds no parsed date falls through to its url.
    if (kind == Kind::date && date) {
        openCalendarEvent(Lang::pick(QStringLiteral("Event"), QStringLiteral("Sự kiện")), *date, !hasTime);
        return;
    }
    if (url && isOpenable(*url))
        QDesktopServices::openUrl(*url);
}

QString InfoItem::calendarText(
    const QString& title, const QDateTime& start, bool allDay, const QUuid& uid, const QDateTime& now)
{
    const auto utc = [](const QDateTime& moment) {
        return moment.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    };
    // An all-day event carries the local calendar day: midnight on 5 March at UTC+7 is 17:00 on 4
    // March in UTC, which would put it a day early.
    const auto day
        = [](const QDateTime& moment) { return moment.toLocalTime().toString(QStringLiteral("yyyyMMdd")); };
    // DTEND is exclusive, so an all-day event on 5 March ends on 6 March; a timed one is given an
    // hour.
    const QDateTime end = allDay ? start.addDays(1) : start.addSecs(3600);
    const QStringList lines {
        QStringLiteral("BEGIN:VCALENDAR"),
        QStringLiteral("VERSION:2.0"),
        QStringLiteral("PRODID:-//Olvenna//Vantle//EN"),
        QStringLiteral("BEGIN:VEVENT"),
        QStringLiteral("UID:") + UuidText::text(uid) + QStringLiteral("@vantle"),
        QStringLiteral("DTSTAMP:") + utc(now),
        allDay ? QStringLiteral("DTSTART;VALUE=DATE:") + day(start) : QStringLiteral("DTSTART:") + utc(start),
        allDay ? QStringLiteral("DTEND;VALUE=DATE:") + day(end) : QStringLiteral("DTEND:") + utc(end),
        QStringLiteral("SUMMARY:") + title,
        QStringLiteral("END:VEVENT"),
        QStringLiteral("END:VCALENDAR"),
    };
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void InfoItem::openCalendarEvent(const QString& title, const QDateTime& start, bool allDay)
{
    const QString text
        = calendarText(title, start, allDay, QUuid::createUuid(), QDateTime::currentDateTimeUtc());
    // A fresh name, claimed exclusively in the private folder, then filled atomically.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString path = PrivateTemp::folder() + QStringLiteral("/Vantle-")
            + UuidText::text(QUuid::createUuid()).left(8) + QStringLiteral(".ics");
        if (!PrivateTemp::createExclusively(path))
            continue;
        if (AtomicFile::write(path, text.toUtf8(), AtomicFile::OwnerOnly))
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        // Once a name is claimed there is no second try, even if the write failed; only a refused
        // name goes round again.
        return;
    }
}
