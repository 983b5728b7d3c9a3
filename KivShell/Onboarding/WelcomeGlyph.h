#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QPainter;

// The onboarding window's small symbols, drawn on a 24-unit grid in one colour: the check marks,
// the warning triangle, the arrow of the settings likeness and the four promises' pictures.
class WelcomeGlyph : public QWidget {
    Q_OBJECT
public:
    enum class Kind {
        checkmark,
        checkmarkCircleFill,
        exclamationTriangleFill,
        arrowRight,
        cameraViewfinder,
        lockLaptop,
        textViewfinder,
        cloudSlash,
    };

    // `color` is asked at every paint, so the glyph follows the window's appearance.
    WelcomeGlyph(Kind kind, double size, std::function<QColor()> color, QWidget* parent = nullptr);

    Kind kind() const { return glyph; }
    QSize sizeHint() const override;

    // Draws the glyph into `frame` (a square); `weight` scales the stroke (1 regular, 1.3 semibold,
    // 1.6 bold).
    static void paint(
        QPainter& painter, Kind kind, const QRectF& frame, const QColor& color, double weight = 1.3);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind glyph;
    double side;
    std::function<QColor()> color;
};
