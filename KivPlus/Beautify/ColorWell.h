#pragma once

#include <QAbstractButton>
#include <QColor>

// A colour well: a rounded square of the colour, opaque. A click opens the shared colour panel at
// its colour; each colour picked there is reported through `picked` (opacity dropped, sRGB).
class ColorWell : public QAbstractButton {
    Q_OBJECT
public:
    explicit ColorWell(const QColor& color, QWidget* parent = nullptr);

    QColor color() const { return shown; }
    // Shows a colour without reporting it.
    void setColor(const QColor& color);

    QSize sizeHint() const override { return { 38, 26 }; }

signals:
    void picked(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openPanel();

    QColor shown;
};
