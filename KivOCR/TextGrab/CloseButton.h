/*
 * Declares a fixed-size button that keeps its own hover flag, set by the enter and leave events
 * and read when painting.
 */
#pragma once

#include <QAbstractButton>

// The "×" button of the result panel's header.
class CloseButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CloseButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return { 24, 24 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hovering = false;
};
