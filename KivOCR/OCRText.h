#pragma once

#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

// Text helpers shared by the analysis code: trimming that keeps line breaks, user-perceived
// characters, folding for keyword tests.
namespace OCRText {

// A space or tab, or any other Unicode space separator; never a line break.
bool isBlank(QChar c);
// Trims blanks (isBlank) from both ends; line breaks stay.
QString trimBlanks(const QString& text);
// Trims white space and line breaks from both ends.
QString trimAll(const QString& text);
// The number of user-perceived characters (grapheme clusters).
int characterCount(const QString& text);
// The UTF-16 offset of every grapheme boundary, 0 and text.size() included.
std::vector<int> characterBoundaries(const QString& text);
// Case- and diacritic-insensitive form, locale-free: decomposed, marks dropped, case folded.
QString fold(const QString& text);
// "đ" and "Đ" as "d" and "D".
QString plainD(const QString& text);
// Whether the code point has a Unicode numeric value (digits of every script, ½, Ⅻ…).
bool isNumeric(char32_t codePoint);
// The union of two rectangles, where an absent one is no rectangle at all (not a point at 0, 0).
QRectF unite(const std::optional<QRectF>& a, const QRectF& b);
// The number of characters of a text that are decimal digits.
int digitCount(const QString& text);
// Codes of two capitals or more and digits ("SP01", "INV-2025-0412") with the digit zero read as the letter O
// among their digits put right: "SPO1" → "SP01".
QString codeDigits(const QString& text);

} // namespace OCRText
