#pragma once

#include <QPoint>
#include <QWidget>

#include <optional>

class EditorModel;

// The drag-out tile: pressing and moving more than 3 px drags the annotated image out as a PNG
// file; the file is made only then, so a plain click costs nothing. Windows of this program refuse
// the drop.
class DragTile : public QWidget {
    Q_OBJECT
public:
    explicit DragTile(EditorModel& model, QWidget* parent = nullptr);

    bool isHovered() const { return hovered; }
    bool isDragging() const { return dragging; }
    // Distance the pointer travels before a press becomes a drag.
    static constexpr double threshold = 3;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void beginDrag();

    EditorModel& model;
    std::optional<QPoint> pressPoint;
    bool hovered = false;
    bool dragging = false;
};
