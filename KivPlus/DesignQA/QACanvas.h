#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>

class DesignQAModel;

// The middle of the design QA window while a design is present: the shot fitted to the space, the
// design over it (overlay, difference or swipe), numbered region marks, the swipe divider and the
// row of mode chips. It draws from the model alone and writes only `mode` and `swipe`.
class QACanvas : public QWidget {
    Q_OBJECT
public:
    explicit QACanvas(DesignQAModel& model, QWidget* parent = nullptr);

    // Displayed points per shot pixel for `available` points: the height keeps 40 for the chips.
    static double fitScale(const QSizeF& available, const QSizeF& shot);

    // Where the image and the chips lie in the widget now.
    QRectF imageRect() const;
    QRectF chipRect(int index) const; // 0 design, 1 status, 2 swipe

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void paintLayers(QPainter& painter, const QRectF& image) const;
    void paintMarks(QPainter& painter, const QRectF& image, double k) const;
    void paintSwipeHandle(QPainter& painter, const QRectF& image) const;
    void paintChips(QPainter& painter) const;
    QString chipText(int index) const;
    void dragSwipe(double x);

    QPointer<DesignQAModel> model;
    bool swiping = false;
};
