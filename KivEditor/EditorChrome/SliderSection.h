#pragma once

#include "KivEditor/EditorChrome/PanelSlider.h"

#include <QWidget>

class QLabel;

// A slider row of the style panel: "Name · value" over the slider.
class SliderSection : public QWidget {
    Q_OBJECT
public:
    SliderSection(PanelSliderMath::Range range, QWidget* parent = nullptr);

    void display(const QString& label, double value);
    QLabel* label() const { return title; }
    PanelSlider* slider() const { return bar; }

private:
    QLabel* title;
    PanelSlider* bar;
};
