#pragma once

#include <QAbstractButton>
#include <QColor>

class QVariantAnimation;

// A labelled on/off switch: the label on the left, the switch on the right. Only the switch takes
// clicks; a change slides the knob with a 0.12 s ease-out. The knob always comes to rest where the
// checked state says, also when the state was set with the signals blocked.
class KivToggle : public QAbstractButton {
    Q_OBJECT
public:
    explicit KivToggle(const QString& label, bool on = false, QWidget* parent = nullptr);

    // Where the switch sits in the widget.
    QRectF switchRect() const;
    // 0 with the knob at the leading end, 1 at the trailing end; between while sliding.
    double knobPosition() const;
    static QColor trackColor(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool hitButton(const QPoint& pos) const override;
    void checkStateSet() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void slide(bool on);

    double knob = 0;
    QVariantAnimation* animation;
};
