#pragma once

#include "KivKit/Formats/RawEnum.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

// One actionable piece of information found in recognised text.
struct InfoItem {
    // Declaration order is the order of the result list.
    enum class Kind {
        code,
        date,
        phone,
        link,
        email,
        money,
        total,
        address,
    };

    QUuid id = QUuid::createUuid();
    Kind kind = Kind::code;
    QString display;
    // What copying the item puts on the clipboard.
    QString value;
    std::optional<QDateTime> date;
    bool hasTime = false;
    // The target of the item's action (mail, telephone, web, map search).
    std::optional<QUrl> url;

    // Kind, value and display only.
    bool operator==(const InfoItem& other) const;

    // The bilingual label of the item's kind.
    QString kindLabel() const;
    // The item's action: a date becomes a calendar event, anything else opens its url when the
    // url's scheme is one that screen text may open. Main thread.
    void open() const;

    // Writes a one-event calendar file into the private temporary folder and opens it.
    static void openCalendarEvent(const QString& title, const QDateTime& start, bool allDay);
    // The text of that file (lines ended by CRLF).
    static QString calendarText(
        const QString& title, const QDateTime& start, bool allDay, const QUuid& uid, const QDateTime& now);
    // Whether a url found in screen text may be opened: http, https, mailto and tel only.
    static bool isOpenable(const QUrl& url);
};

template <> struct RawCases<InfoItem::Kind> {
    static constexpr std::array<std::pair<InfoItem::Kind, const char*>, 8> table { {
        { InfoItem::Kind::code, "code" },
        { InfoItem::Kind::date, "date" },
        { InfoItem::Kind::phone, "phone" },
        { InfoItem::Kind::link, "link" },
        { InfoItem::Kind::email, "email" },
        { InfoItem::Kind::money, "money" },
        { InfoItem::Kind::total, "total" },
        { InfoItem::Kind::address, "address" },
    } };
};
