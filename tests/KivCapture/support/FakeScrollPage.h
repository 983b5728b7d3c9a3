#pragma once

// A page behind a region, for the scrolling capture loop without a screen: wheel clicks move it
// by a fixed number of pixels per click (or not at all), grabs show the region's part of it, and
// time passes only when the loop sleeps. Every call the loop makes is written down in order.
#include "KivCapture/ScrollCapture/ScrollCaptureLoop.h"

#include <QImage>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>

class FakeScrollPage {
public:
    // `page` scrolls vertically behind a view of `view` pixels, or horizontally when `horizontal`.
    // `sticky` (optional) covers the top rows (the left columns when horizontal) of every view.
    FakeScrollPage(QImage page, QSize view, bool horizontal, QImage sticky = {});

    ScrollCaptureLoop::Desktop desktop();
    // The same, keeping the page alive for as long as the loop holds the functions.
    static ScrollCaptureLoop::Desktop desktopHolding(const std::shared_ptr<FakeScrollPage>& page);

    // The part of the page the region shows now.
    QImage view() const;
    int maxOffset() const;

    // State the test sets.
    int offset = 0; // the page position at the view's top (left) edge
    int pixelsPerClick = 60;
    bool ignoresWheel = false;
    // After a wheel turn the page glides to its new place over this long (0: at once).
    int glideMs = 0;
    // Grabs from this one on fail (counting from 0; negative: never).
    int failingGrab = -1;
    // Runs whenever time passes, with the time in milliseconds (the user scrolling by hand, Esc).
    std::function<void(FakeScrollPage&, double now)> onTime;
    bool escapeDown = false;

    // What happened: "wheel -5", "move", "sleep 160", "grab".
    QStringList events;
    double now = 0;
    int grabs = 0;

    // Moves the page to `target` as the user would (clamped to the page).
    void scrollTo(int target);

private:
    int shownOffset() const;

    QImage page;
    QSize viewSize;
    bool horizontal;
    QImage sticky;
    int glideFrom = 0;
    double glideStart = -1;
};
