#pragma once

#include <QColor>
#include <QWidget>

// The dashed line around a scrolling capture's region: 2 points wide, 6 on and 4 off, drawn
// between 0.5 and 2.5 points outside the region, in a window 3 points larger than the region on
// every side.
class RegionFrameView : public QWidget {
public:
    explicit RegionFrameView(const QColor& color, QWidget* parent = nullptr);

    QColor color() const { return strokeColor; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor strokeColor;
};
