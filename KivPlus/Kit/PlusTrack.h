#pragma once

#include <QWidget>

class PlusLabel;

// A slider with its caption: the caption (the caller's whole text, value included) over a 14-high
// track of a 4-high groove, an accent fill up to the value and a white 14-pt knob centred at the
// fill's end. Pressing anywhere on the track and every move while held set the value there,
// snapped to the step; the value is said through `valueChanged`, and setValue shows one quietly.
class PlusTrack : public QWidget {
    Q_OBJECT
public:
    PlusTrack(const QString& title, double value, double lower, double upper, double step,
        QWidget* parent = nullptr);

    double value() const { return current; }
    void setValue(double value);
    void setTitle(const QString& title);
    QString title() const;
    // The track strip in widget coordinates.
    QRectF trackRect() const;

    // What the track shows for a value: the filled share of its width, 0…1 (a value outside the
    // range shows an empty or full track).
    static double fraction(double value, double lower, double upper);
    // The value a press at `x` of a track `width` wide writes: the point's share of the range,
    // rounded (halves away from zero) to a multiple of `step` counted from zero when the step is
    // above 0, then held to the range.
    static double valueAt(double x, double width, double lower, double upper, double step);

    static constexpr double trackHeight = 14;

signals:
    void valueChanged(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void press(double x);

    PlusLabel* caption;
    double current;
    double lower;
    double upper;
    double step;
    bool dragging = false;
};
