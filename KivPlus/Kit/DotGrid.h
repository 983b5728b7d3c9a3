#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

// The backdrop of the tool windows' preview areas: the background colour with 2-pt dots every
// 20 pt, the first at (10, 10).
class DotGrid : public QWidget {
    Q_OBJECT
public:
    explicit DotGrid(QWidget* parent = nullptr);

    // The dot centres for an area of that size: x and y at 10, 30, 50, … below the width and height.
    static QList<QPointF> dotCentres(const QSizeF& size);

protected:
    void paintEvent(QPaintEvent* event) override;
};
