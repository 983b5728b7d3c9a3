#pragma once

#include "KivCapture/ScrollCapture/ScrollInput.h"
#include "KivCapture/ScrollCapture/Stitcher.h"
#include "KivCapture/ScrollCapture/StopFlag.h"

#include <QImage>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

// The capture task of a scrolling capture: scroll the page (or wait for the user to), grab the
// region, hand the frame to the stitcher, and decide from the result what comes next, until the
// end of the page, the height limit, Esc or Stop. It runs on its own thread from start to end and
// reaches the desktop and the session only through the functions it was given.
class ScrollCaptureLoop {
public:
    struct Setup {
        bool horizontal = false;
        bool reverse = false;
        // Synthetic scrolling; false: the user scrolls.
        bool autoScroll = false;
        // The requested height limit in pixels (already within 1000 … 200,000).
        int limitPx = 20000;
        // The region in points and the screen's pixels per point.
        QSizeF region;
        double scale = 1;
    };

    // The loop's hands on the desktop, called on its thread.
    struct Desktop {
        ScrollInput::Grab grab;
        // Wheel clicks at the centre of the region (negative: towards the end of the page).
        std::function<void(bool horizontal, int clicks)> scrollWheel;
        // A pointer move to the centre of the region.
        std::function<void()> mouseMoved;
        ScrollInput::Sleep sleep;
        std::function<bool()> escapeHeld;
    };

    struct Progress {
        int heightPx = 0;
        bool manual = false;
        // Frames in a row, scrolled by hand, that could not be placed against the last one kept.
        int unplaced = 0;
    };

    // What the loop tells the session, called on the loop's thread.
    struct Reports {
        std::function<void(int limit)> limit;
        std::function<void(const Progress&)> progress;
        // Automatic scrolling gave up: the user scrolls from now on.
        std::function<void()> switchedToManual;
        // The page turned out to be at its end before the capture began.
        std::function<void()> alreadyAtEnd;
        // The last frames scrolled by hand could not be placed: the image ends before the page did.
        std::function<void()> cutShort;
        // Once, last: the stitched image (none when not even the first frame could be grabbed) and
        // whether it reached the height limit.
        std::function<void(std::optional<QImage> image, bool reachedLimit)> finished;
    };

    ScrollCaptureLoop(Setup setup, Desktop desktop, Reports reports, std::shared_ptr<StopFlag> stop);

    void run();

    // Frames are turned so that new content always enters at the bottom, and turned back.
    static QImage turn(const QImage& frame, bool horizontal, bool reverse);
    static std::optional<QImage> turnBack(std::optional<QImage> image, bool horizontal, bool reverse);

    // The loop's waits, in milliseconds.
    static constexpr int firstStepDelay = 250;
    static constexpr int stepDelay = 160;
    static constexpr int manualDelay = 120;
    static constexpr int backStepDelay = 200;
    static constexpr int nudgeDelay = 300;
    static constexpr int probeDelay = 250;

private:
    enum class Next { loop, end };

    std::optional<QImage> grabSettled();
    void forwardStep();
    void backStep();
    void reportProgress();
    void switchToManual();
    Next automaticStep(const std::optional<QImage>& frame);
    Next endProbe(const QImage& frame);
    Next manualStep(const std::optional<QImage>& frame);
    void end();

    Setup setup;
    Desktop desktop;
    Reports reports;
    std::shared_ptr<StopFlag> stop;

    bool autoScroll = false;
    double stepPts = 40;
    int steps = 0;
    int stalls = 0;
    bool atEnd = false;
    int unplaced = 0;
    QImage previous;
    std::optional<Stitcher> stitcher;
    // What one wheel click moves the page by, in pixels, once a step has shown it.
    std::optional<double> pixelsPerClick;
    int forwardClicks = 0;
};
