#pragma once

#include <QList>
#include <QRegion>
#include <QString>

#include <chrono>
#include <memory>

// Watches the screen for drawing while windows of ours leave it, so that a grab waits only as long
// as the windows they uncovered take to draw that area again, instead of a fixed time. Drawing is
// seen through the X DAMAGE extension on the root window, over a connection of its own so that the
// waiting thread does not depend on the main thread's event dispatch.
//
// start() before the windows are unmapped; uncovered() right after the unmapping has reached the
// server, again for more windows leaving before the wait; wait() from any thread, once.
class X11RepaintWatch {
public:
    struct Outcome {
        // How long wait() blocked, and how long after the latest uncovered() it returned.
        double waitedMs = 0;
        double sinceUncoveredMs = 0;
        // Every part that had to be drawn was drawn (false: the time ran out, or no DAMAGE).
        bool complete = false;
        // Nothing was drawn within the time a drawing program takes to answer, so the wait ended.
        bool unanswered = false;
        int drawings = 0;
        // Frames of the window manager around the windows that left, waited for to leave too.
        int frames = 0;
        QString describe() const;
    };

    // Null when the server offers no DAMAGE; the caller then waits its whole allowance.
    static std::unique_ptr<X11RepaintWatch> start();
    ~X11RepaintWatch();

    // `windows`: about to be unmapped. Their window manager's frames are watched from before they
    // go, so that what the compositing manager drew while a frame was still up is told apart from
    // what it drew once the frame had gone, however soon the manager takes the frame away.
    void leaving(const QList<quint64>& windows);
    // `expected`: the root-pixel area that other windows (or the compositing manager) must draw
    // again; `left`: the windows just unmapped. A window that the window manager keeps in a frame
    // of its own leaves its last picture on the screen, in the frame, until the manager takes the
    // frame away as well: the area counts as uncovered from then. A second call adds its area to
    // the first's.
    void uncovered(const QRegion& expected, bool composited, const QList<quint64>& left);
    // Waits until the expected area has been drawn and nothing more was drawn in it for `quiet`
    // (not at all with nothing to draw, nor on a composited screen: the compositing manager draws
    // each picture whole, from what the windows last drew),
    // at most until `cap` after the latest uncovered(), and no longer than `answer` after the
    // programs were sent their exposures when none of them has drawn anything by then.
    Outcome wait(
        std::chrono::milliseconds cap, std::chrono::milliseconds quiet, std::chrono::milliseconds answer);

    // Whether any program will draw the window again when it is uncovered: it, or a window inside
    // it, asked for exposures (a few round trips). A window nobody draws shows the background the
    // server paints at once.
    static bool answersExposures(quint64 window);

    // Whether a compositing manager draws the screen: then every uncovered pixel is drawn again by
    // it, the desktop's background included.
    static bool isComposited();

    X11RepaintWatch(const X11RepaintWatch&) = delete;
    X11RepaintWatch& operator=(const X11RepaintWatch&) = delete;

private:
    X11RepaintWatch() = default;
    struct State;
    std::unique_ptr<State> state;
};
