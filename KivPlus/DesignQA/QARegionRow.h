#pragma once

#include "KivPlus/DesignQA/QAEngine.h"

#include <QWidget>

#include <functional>

// One region in the design QA side panel: its number, finding and size in points; a click selects
// it or, when it is the selected one, clears the selection.
class QARegionRow : public QWidget {
    Q_OBJECT
public:
    QARegionRow(
        const QAEngine::Region& region, double scale, bool on, QWidget* parent, std::function<void()> toggle);

    // "W×H" of the region in points, cut toward zero.
    static QString sizeText(const QRectF& rect, double scale);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QAEngine::Region region;
    double scale;
    bool on;
    std::function<void()> toggle;
};
