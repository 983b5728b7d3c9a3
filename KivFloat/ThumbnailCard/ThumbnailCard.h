#pragma once

#include "KivFloat/ThumbnailCard/ThumbnailActions.h"

#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <array>
#include <optional>

class QMimeData;
class ThumbnailModel;

// The dark card of one thumbnail: the shot with its status, size and format, five buttons and the
// countdown bar. The thumbnail row is a drag source: past 3 points it hands the shot's file (and
// its bytes) to the drop target. Redraws when its model or the interface language changes; holds
// nothing but hover and press state. Main thread.
class ThumbnailCard : public QWidget {
    Q_OBJECT
public:
    enum class Button { annotate, copy, save, pin, close };

    ThumbnailCard(ThumbnailModel& model, ThumbnailActions actions, QWidget* parent = nullptr);

    static constexpr int cardWidth = 300;
    QSize sizeHint() const override;

    // Layout, in the card's coordinates.
    QRectF thumbnailRowRect() const;
    QRectF buttonRect(Button button) const;
    std::optional<Button> hoveredButton() const { return hovered; }
    QString buttonLabel(Button button) const;
    QString buttonTooltip(Button button) const;
    // "Captured" until an action reports a result.
    QString statusText() const;

    // The drag image's size for a thumbnail of `image` points: at most 160 × 110, never
    // enlarged, at least 32 on each side.
    static QSize dragImageSize(const QSize& image);
    // The drop's payload: the file's URL, plus the bytes under their type when given.
    static QMimeData* mimeData(const ThumbnailDragItem& item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::optional<Button> buttonAt(const QPointF& point) const;
    void run(Button button);
    void startDrag(const QPoint& at);
    void paintButton(QPainter& painter, Button button) const;

    ThumbnailModel& model;
    ThumbnailActions actions;
    std::optional<Button> hovered;
    std::optional<Button> pressed;
    std::optional<QPoint> downAt;
    bool dragging = false;
};
