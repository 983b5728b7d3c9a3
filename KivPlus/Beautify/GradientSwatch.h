#pragma once

#include "KivPlus/Shared/GradientPreset.h"

#include <QAbstractButton>

// One gradient preset as a 36-high rounded swatch of the beautify panel, outlined in the accent
// colour while it is the chosen background.
class GradientSwatch : public QAbstractButton {
    Q_OBJECT
public:
    GradientSwatch(const GradientPreset& preset, QWidget* parent = nullptr);

    const GradientPreset& preset() const { return gradient; }
    // The outline of an unchosen swatch on a panel of `ground`: the plain `line`, or `strong` when
    // the gradient is too close to the ground to be told from it.
    static QColor ringColor(
        const GradientPreset& preset, const QColor& ground, const QColor& line, const QColor& strong);
    void setChosen(bool chosen);
    bool isChosen() const { return chosen; }

    QSize sizeHint() const override { return { 56, 36 }; }
    QSize minimumSizeHint() const override { return { 10, 36 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GradientPreset gradient;
    bool chosen = false;
};
