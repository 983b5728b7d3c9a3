#pragma once

#include <QWidget>

// The rounded ground of one row in the information and QR panes (or of the table box).
class PaneRow : public QWidget {
    Q_OBJECT
public:
    explicit PaneRow(QWidget* parent = nullptr, double radius = 8);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius;
};
