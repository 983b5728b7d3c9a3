#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

// The outline of the hint bubble: a body with corners of radius 10 from y = 8 down, and an arrow
// 14 wide and 8 high on its top edge whose tip sits at `arrowX` (kept 19 in from either side).
struct MenuBarBubbleShape {
    double arrowX = 120;

    // The arrow tip's x in a bubble of that width.
    double tipX(double width) const;
    QPainterPath path(const QRectF& rect) const;
};

// Where the hint bubble goes on screen (y downwards): centred under the anchor with its top 2
// below it, or near the top-right corner of the visible area without one; kept 8 inside that
// area. `arrowX` points the arrow back at the anchor's middle.
struct HintPlacement {
    QPointF origin;
    double arrowX = 0;

    static HintPlacement compute(
        const std::optional<QRectF>& anchor, const QRectF& visible, const QSizeF& size);
};

// The bubble's content: the mascot, "Vantle is here — not in the taskbar" and a close mark. A
// click anywhere on it runs `dismiss`; a change of the interface language changes the text in
// place.
class MenuBarHintView : public QWidget {
    Q_OBJECT
public:
    MenuBarHintView(double arrowX, std::function<void()> dismiss, QWidget* parent = nullptr);

    double arrowX() const { return shape.arrowX; }
    void setArrowX(double arrowX);
    QString text() const;
    // The bubble inside the view's 1-point inset.
    QRectF bubbleRect() const;

    static QString message();

signals:
    // The text changed with the language; the size hint may have changed with it.
    void textChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MenuBarBubbleShape shape;
    std::function<void()> dismiss;
    QLabel* label = nullptr;
};
