#pragma once

#include "KivEditor/EditorChrome/CounterRows.h"

#include <QWidget>

// One counter row: its label, then a stepper of "−", the number and "+" hugging the trailing
// edge; the whole row is dimmed when it has nothing to step.
class CounterStepperRow : public QWidget {
    Q_OBJECT
public:
    CounterStepperRow(const QString& label, QWidget* parent = nullptr);

    void setStepper(const CounterRows::Stepper& stepper);
    const CounterRows::Stepper& stepper() const { return state; }
    QRectF minusRect() const;
    QRectF plusRect() const;

    QSize sizeHint() const override { return QSize(212, 26); }

signals:
    void minus();
    void plus();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString text;
    CounterRows::Stepper state;
};
