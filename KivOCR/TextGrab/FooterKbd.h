#pragma once

#include <QWidget>

// A key chip in the result panel's footer ("Ctrl+Return").
class FooterKbd : public QWidget {
    Q_OBJECT
public:
    explicit FooterKbd(const QString& text, QWidget* parent = nullptr);
    QString text() const { return keys; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString keys;
};
