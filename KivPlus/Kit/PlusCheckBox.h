#pragma once

#include <QCheckBox>

// A checkbox drawn in the editor's colours: a 14-pt rounded box outlined in the muted text colour
// (accent-filled with a white tick when on) and its label in the muted text colour. Qt's own
// indicator takes the desktop style's outline, which all but vanishes on the dark surfaces.
// The whole width reacts to clicks; disabled, it fades like the chips beside it.
class PlusCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit PlusCheckBox(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool hitButton(const QPoint& position) const override;
    void paintEvent(QPaintEvent* event) override;
};
