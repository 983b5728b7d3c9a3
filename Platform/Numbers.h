#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// Numbers and identifiers in fixed text formats (hex colours, sizes, tables, JSON, file names,
// log lines): always the C locale, whatever the user's locale is.
namespace Numbers {

QString format(double value, int decimals);
// Shortest text that reads back as the same number ("0.5", "3", "1e-07").
QString formatShortest(double value);
std::optional<double> parseReal(const QString& text);
std::optional<qint64> parseInteger(const QString& text);

} // namespace Numbers

namespace UuidText {

// Upper case, no braces: "0F1E2D3C-…".
QString text(const QUuid& uuid);
std::optional<QUuid> parse(const QString& text);

} // namespace UuidText
