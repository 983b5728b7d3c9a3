#pragma once

#include "KivEditor/RGBA.h"

#include <QWidget>

#include <optional>

// The colour section: "Colour" over a grid of seven columns holding the palette, the current
// colour when it is none of them, and the button that opens the colour panel.
class ColorSwatchGrid : public QWidget {
    Q_OBJECT
public:
    explicit ColorSwatchGrid(QWidget* parent = nullptr);

    void setCurrent(const RGBA& color);
    const RGBA& current() const { return currentColor; }
    // The swatches in grid order (palette, then the custom colour when there is one).
    QList<RGBA> swatches() const;
    // The circle of grid item `index`; the item after the swatches is the Other colour button.
    QRectF itemRect(int index) const;
    int itemCount() const { return int(swatches().size()) + 1; }
    // The grid item whose circle holds the point, or -1.
    int itemAt(const QPointF& point) const;
    QString toolTipFor(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void chosen(const RGBA& color);
    void otherColour();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double gridTop() const;

    RGBA currentColor;
    int pressed = -1;
};
