#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// Our own detectors of links, dates, phone numbers and postal addresses in free text. They find
// candidates; the information extraction decides what to keep. Ranges are UTF-16 offsets.
namespace DataDetectors {

struct Match {
    qsizetype start = 0;
    qsizetype length = 0;
    std::optional<QUrl> url;
    std::optional<QDateTime> date;
    std::optional<QString> phone;
};

// Web addresses with a scheme, starting with "www." or a bare host with a known top-level domain.
QList<Match> links(const QString& text);
// English dates with month names, ISO dates and Vietnamese "ngày … tháng …" dates, with an
// optional time; a missing year is the current year.
QList<Match> dates(const QString& text);
// Telephone numbers written with groups, a plus sign or parentheses.
QList<Match> phones(const QString& text);
// Street addresses written the English way ("221 Baker Street, London").
QList<Match> addresses(const QString& text);

} // namespace DataDetectors
