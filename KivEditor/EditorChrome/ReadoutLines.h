#pragma once

#include <QString>

class QPainter;
class QWidget;

// The title bar's two-line readouts: a value in the monospaced face over a muted caption, the
// pair centred in the widget's height.
class ReadoutLines {
public:
    // The wider of the two lines.
    static double width(const QString& value, const QString& caption);
    // Paints both lines from `x`, each cut to `width` with an ellipsis when it is longer.
    static void paint(QPainter& painter, const QWidget& widget, double x, double width, const QString& value,
        const QString& caption);
};
