#pragma once

#include <QWidget>

// The 3 × 3 grid of badge places: 22-pt cells 3 apart, the chosen one in the accent colour, each
// with its place's name as hover tip. A click chooses that place.
class WatermarkPositionGrid : public QWidget {
    Q_OBJECT
public:
    explicit WatermarkPositionGrid(int anchor, QWidget* parent = nullptr);

    int anchor() const { return chosen; }
    // Shows a place without saying so.
    void setAnchor(int anchor);
    // The cell of anchor index 0…8.
    static QRectF cellRect(int anchor);

    QSize sizeHint() const override { return { 72, 72 }; }

signals:
    void anchorChosen(int anchor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    int cellAt(const QPointF& point) const;

    int chosen;
};
