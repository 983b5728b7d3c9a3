#pragma once

#include "KivKit/Language/Lang.h"

#include <QObject>
#include <QString>

#include <functional>

// What the scrolling HUD shows: the stitched height against the limit, whether the user scrolls
// by hand, and the Stop action. The session writes it on the main thread; the view follows.
class ScrollHUDModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    int heightPx() const { return height; }
    int limitPx() const { return limit; }
    bool manual() const { return byHand; }
    bool reverse() const { return upward; }
    // Frames in a row, scrolled by hand, that could not be placed: the user scrolls too fast.
    int unplaced() const { return unplacedFrames; }
    // From this many frames in a row on, the HUD asks the user to scroll more slowly.
    static constexpr int tooFastFrames = 2;

    void setHeightPx(int value);
    void setLimitPx(int value);
    void setManual(bool value);
    void setReverse(bool value);
    void setUnplaced(int value);

    // The Stop action; the session points it at its stop flag.
    std::function<void()> stop = [] {};

    // "Scrolling… 12,345 px" and the line under it, in the current language.
    QString title() const;
    QString subtitle() const;
    // 12345 → "12,345 px" in English, "12 345 px" in Vietnamese.
    static QString heightText(int heightPx, AppLanguage language);
    // The filled part of a progress bar `barWidth` wide: at least 6, at most the whole bar.
    static double fillWidth(double barWidth, int heightPx, int limitPx);

signals:
    void changed();

private:
    int height = 0;
    int limit = 20000;
    bool byHand = false;
    bool upward = false;
    int unplacedFrames = 0;
};
