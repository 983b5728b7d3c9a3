#pragma once

#include <QWidget>

class QAbstractAnimation;

// A drawn likeness of a system settings list for screen access, 220 wide: Vantle's row with its
// switch (on and green once granted; off with an accent ring and an arrow sliding towards it
// while not), and a faded row of another program below.
class PermissionSettingsMock : public QWidget {
    Q_OBJECT
public:
    explicit PermissionSettingsMock(bool granted, QWidget* parent = nullptr);

    bool isGranted() const { return granted; }
    // 0 with the arrow 5 to the left of its place, 1 at its place.
    double nudge() const { return nudgeValue; }
    bool isNudging() const;
    bool showsArrow() const { return !granted; }
    bool showsRing() const { return !granted; }
    // Where Vantle's switch is drawn.
    QRectF switchRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void paintRow(QPainter& painter, const QRectF& row, bool own);
    void paintSwitch(QPainter& painter, const QRectF& frame, bool on, bool ring);

    bool granted;
    double nudgeValue = 0;
    QAbstractAnimation* animation = nullptr;
};
