/*
 * Declares a picker whose selection belongs to its owner: a click only emits chosen(), and the lit
 * segment changes when setCurrent() is called.
 */
#pragma once

#include "KivEditor/AnnotationKind.h"

#include <QWidget>

// "Stroke style" over three equal segments: normal, thin and scribble; the current one is lit.
class StrokeStyleChooser : public QWidget {
    Q_OBJECT
public:
    explicit StrokeStyleChooser(QWidget* parent = nullptr);

    void setCurrent(StrokeKind kind);
    StrokeKind current() const { return kind; }
    QRectF segmentRect(int index) const;
    static QString toolTipFor(StrokeKind kind);

    QSize sizeHint() const override;
    // The row may shrink to 90 wide, 30 for each segment, but its height stays that of the size
    // hint.
    QSize minimumSizeHint() const override { return QSize(90, sizeHint().height()); }

signals:
    void chosen(StrokeKind kind);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int segmentAt(const QPointF& point) const;
    double rowTop() const;

    StrokeKind kind = StrokeKind::normal;
};
