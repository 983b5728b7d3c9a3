#pragma once

#include <QString>

#include <optional>

// Canonical plain numbers from the number writing of Vietnamese and English screens: dot or comma
// as thousands separator or decimal mark, space groups, currency words and signs, a leading sign.
// Conservative: phone numbers, codes with leading zeros and anything unclear are no numbers.
namespace NumberNormalizer {

// "-", digits, and optionally the decimal separator ("." by default) with more digits; none when
// the text is no number.
std::optional<QString> normalize(
    const QString& text, const std::optional<QString>& decimalSeparator = std::nullopt);
std::optional<double> doubleValue(const QString& text);
// A number as plain text: an integral value without separators or fraction (150000), any other in
// the shortest decimal form that reads back the same (12.5). Locale-free.
QString numberText(double value);

} // namespace NumberNormalizer
