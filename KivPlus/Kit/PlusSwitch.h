#pragma once

#include <QAbstractButton>

#include <optional>

class QVariantAnimation;

// A compact on/off switch: a 36 × 22 capsule (accent when on) with a white 18-pt knob that slides
// in 0.12 s. A click flips it and says so through `toggled`; setChecked shows a value quietly when
// signals are blocked, and the face always draws where the value stands.
class PlusSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit PlusSwitch(std::optional<QString> label = std::nullopt, QWidget* parent = nullptr);

    // The knob's offset from the capsule's leading edge: 16 on, 2 off, between while sliding.
    double knobOffset() const { return knob; }

    QSize sizeHint() const override { return { 36, 22 }; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void slideTo(bool on, bool animated);

    double knob = 2;
    QVariantAnimation* animation;
};
