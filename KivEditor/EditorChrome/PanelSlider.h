#pragma once

#include "KivEditor/EditorChrome/PanelSliderMath.h"

#include <QWidget>

#include <functional>

// The panel's slider: a thin track, the filled part in the accent colour and a white knob. A press
// jumps and a drag follows; each new step is reported once through `onChange`, and the caller
// shows the value it stored with `setValue`. 14 units of layout height, 24 drawn.
class PanelSlider : public QWidget {
    Q_OBJECT
public:
    PanelSlider(PanelSliderMath::Range range, QWidget* parent = nullptr);

    double value() const { return current; }
    void setValue(double value);
    void setRange(PanelSliderMath::Range range);
    const PanelSliderMath::Range& range() const { return limits; }
    // The knob's centre in the widget.
    QPointF knobCentre() const;

    std::function<void(double)> onChange;

    QSize sizeHint() const override { return QSize(160, 24); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void track(double x);

    PanelSliderMath::Range limits;
    double current = 0;
};
