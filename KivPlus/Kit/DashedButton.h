#pragma once

#include <QAbstractButton>

// A full-width "add" button of the extra tools: a 12-point medium muted label centred in a dashed
// rounded frame; the whole area takes clicks.
class DashedButton : public QAbstractButton {
    Q_OBJECT
public:
    DashedButton(const QString& title, double height, double radius, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius;
};
