#pragma once

#include <QWidget>

class QPainter;

// A dashed frame (4 on, 3 off, 1 pt, the strong line colour) inside a rounded rectangle: the
// outline of the extra tools' "add" buttons and drop chips.
class DashedOutline : public QWidget {
    Q_OBJECT
public:
    explicit DashedOutline(double radius, QWidget* parent = nullptr);

    // Draws the frame inside `bounds` in the painter's widget's appearance.
    static void paint(QPainter& painter, const QRectF& bounds, double radius, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius;
};
