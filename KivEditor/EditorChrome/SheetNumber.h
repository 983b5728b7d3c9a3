#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The numbers of the resize and expand sheets: what a field keeps of typed text, when its text is
// a number, and the whole numbers the sheets write back.
namespace SheetNumber {

// Only the digits 0–9 and the full stop, in their order: signs, exponents, blanks and commas
// never reach a field ("12,5" keeps "125").
QString filter(const QString& text);
// The whole text as a decimal number in the C locale ("12", "12.5", ".5", "5."); none for the
// empty text, a lone full stop, two full stops, or a value too large for a 64-bit whole number.
std::optional<double> read(const QString& text);
// The nearest whole number, halves away from zero; none when it does not fit 64 bits.
std::optional<std::int64_t> whole(double value);
// `whole` in plain digits; the empty text (no number) when it does not fit, so an overflowing
// conversion never writes a wrong number.
QString wholeText(double value);

} // namespace SheetNumber
