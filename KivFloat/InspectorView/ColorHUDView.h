#pragma once

#include <QPointer>
#include <QWidget>

class ColorHUDModel;

// The colour readout that follows the pointer: the optional loupe with the pixel's coordinates,
// a swatch with the hexadecimal value, the colour in three notations and how readable text would
// be on it. A dark 220-point card inside a clear 28-point margin that holds its shadow. It only
// displays: mouse events pass through it. Redraws on every model and language change.
class ColorHUDView : public QWidget {
    Q_OBJECT
public:
    explicit ColorHUDView(ColorHUDModel& model, QWidget* parent = nullptr);

    static constexpr double cardWidth = 220;
    static constexpr double shadowMargin = 28;

    QSize sizeHint() const override;
    // The card's height for the current model (without the margins).
    double cardHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void modelChanged();

    QPointer<ColorHUDModel> model;
    bool loupeShown = false;
};
