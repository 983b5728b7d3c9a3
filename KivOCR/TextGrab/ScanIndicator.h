#pragma once

#include "KivKit/Runtime/KitClock.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

class QVariantAnimation;

// A thin lime frame with a band sweeping down through it around an area being read, shown only
// when reading takes longer than 0.12 s. It lets clicks through, never takes the focus and is
// left out of Vantle's own captures. Main thread.
class ScanIndicator {
public:
    static ScanIndicator& shared();
    explicit ScanIndicator(KitClock& clock);
    ~ScanIndicator();

    // `rect`: the selection in global coordinates. Replaces whatever is pending or shown; an area
    // under 24 × 12 gets nothing.
    void show(const QRectF& rect);
    void hide();

    bool isPending() const { return pending.isPending(); }
    QWidget* window() const { return panel; }

    static constexpr double delaySeconds = 0.12;
    static bool isLargeEnough(const QRectF& rect) { return rect.width() >= 24 && rect.height() >= 12; }
    // The frame's window: the selection grown by 2 on every side.
    static QRectF frameRect(const QRectF& rect) { return rect.adjusted(-2, -2, 2, 2); }
    // The sweeping band's height for a frame of this height.
    static double bandHeight(double frameHeight);

private:
    void present(const QRectF& rect);

    KitClock& clock;
    KitClock::Task pending;
    QPointer<QWidget> panel;
};
