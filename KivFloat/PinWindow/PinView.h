#pragma once

#include "KivKit/Runtime/KitClock.h"

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <optional>

class PinWindow;

// What a pin shows: the image stretched to the window (pixels stay sharp when enlarged), a thin
// border, the close button while hovered, the lock badge while locked and a short-lived badge
// with the zoom or opacity. Moves, zooms and opens the menu of its window.
class PinView : public QWidget {
    Q_OBJECT
public:
    PinView(PinWindow& window, const QImage& image, KitClock& clock);

    // Shows `text` until 1.2 s after the last call.
    void showBadge(const QString& text);
    void setLocked(bool value);

    bool closeButtonShown() const { return hovering && !locked; }
    bool badgeShown() const { return badgeVisible; }
    const QString& badgeText() const { return badge; }
    bool lockShown() const { return locked; }
    QRectF closeButtonRect() const;
    QRectF lockRect() const;
    QRectF badgeRect() const;
    QString closeTooltip() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct DragStart {
        QPointF mouse;
        QPoint origin;
    };

    PinWindow& pin;
    const QImage image;
    KitClock& clock;
    QString badge;
    bool badgeVisible = false;
    bool hovering = false;
    bool locked = false;
    bool closePressed = false;
    std::optional<DragStart> dragStart;
    KitClock::Task badgeHide;
};
