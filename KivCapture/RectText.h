#pragma once

#include <QRectF>
#include <QString>

#include <optional>

// Rectangles stored as text: origin and size as two braced pairs, "{{100, 50}, {300, 200}}", with
// numbers in their shortest C-locale form.
namespace RectText {

QString format(const QRectF& rect);
// Reads exactly that form (spaces around the numbers are free); none for anything else, including
// numbers that are not finite.
std::optional<QRectF> parse(const QString& text);

} // namespace RectText
