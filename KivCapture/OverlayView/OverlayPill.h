#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

// The overlay's label recipe: text on a rounded ground, padded 9 × 5, kept 4 points inside the view.
namespace OverlayPill {

// Where the pill lands for a wanted origin on a view of `bounds`.
QRectF place(const QString& text, const QFont& font, const QPointF& wanted, const QSizeF& bounds);
// Draws it; returns its rectangle.
QRectF draw(QPainter& painter, const QString& text, const QFont& font, const QColor& textColor,
    const QColor& fill, double radius, const QPointF& wanted, const QSizeF& bounds);
// The ground of the chrome's panels: night at 92 % with a steel rim.
void drawPanel(QPainter& painter, const QRectF& rect, double radius);
// Draws a line of text with its top-left corner at `topLeft`.
void drawText(
    QPainter& painter, const QPointF& topLeft, const QString& text, const QFont& font, const QColor& color);

} // namespace OverlayPill
