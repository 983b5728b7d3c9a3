#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Internet date-times (RFC 3339) with whole seconds, as the stores and the share service write them.
namespace InternetDate {

// "2025-01-02T03:04:05Z": UTC, whole seconds (a fraction is dropped).
QString format(const QDateTime& date);

// Reads "yyyy-MM-ddTHH:mm:ssZ" or with a "+hh:mm"/"-hh:mm" offset; none for anything else,
// fractional seconds included (Qt's own ISO reader would take those).
std::optional<QDateTime> parse(const QString& text);

} // namespace InternetDate
