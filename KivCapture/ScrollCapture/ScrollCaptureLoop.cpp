/*
 * Drives a scrolling capture as one blocking loop: scroll or wait, grab a frame, turn it, add it
 * to the stitcher and let the result choose the next move. The first frame sets up the stitcher,
 * which the later steps rely on. Automatic mode learns how far a wheel click moves the page,
 * shortens its step when frames do not match, and can fall back to manual mode, which then lasts
 * to the end. Once the stitcher exists, leaving the loop leads to the closing reports.
 */
#include "KivCapture/ScrollCapture/ScrollCaptureLoop.h"

#include "KivCapture/PixelUtils.h"
#include "Platform/Log.h"

#include <algorithm>
#include <cmath>

namespace ScrollCaptureLoopLocal {

const char* yesNo(bool value)
{
    return value ? "true" : "false";
}

} // namespace ScrollCaptureLoopLocal

ScrollCaptureLoop::ScrollCaptureLoop(
    Setup setup, Desktop desktop, Reports reports, std::shared_ptr<StopFlag> stop)
    : setup(setup)
    , desktop(std::move(desktop))
    , reports(std::move(reports))
    , stop(std::move(stop))
    , autoScroll(setup.autoScroll)
{ }

// A clockwise turn makes the right-hand column the bottom row, and a flip does the same for the
// top row, so the stitcher handles a single direction. `horizontal` wins when both flags are set.
// If turning fails, the frame is used as it is.
QImage ScrollCaptureLoop::turn(const QImage& frame, bool horizontal, bool reverse)
{
    std::optional<QImage> turned;
    if (horizontal)
        turned = PixelUtils::rotateQuarterTurn(frame, true);
    else if (reverse)
        turned = PixelUtils::flipVertically(frame);
    else
        return frame;
    return turned ? *turned : frame;
}

// Undoes turn(): the quarter turn goes the other way, and the flip is its own inverse. The flags
// must be those given to turn(). Unlike there, a failure here yields no image.
std::optional<QImage> ScrollCaptureLoop::turnBack(std::optional<QImage> image, bool horizontal, bool reverse)
{
    if (!image)
        return image;
    if (horizontal)
        return PixelUtils::rotateQuarterTurn(*image, false);
    if (reverse)
        return PixelUtils::flipVertically(*image);
    return image;
}

std::optional<QImage> ScrollCaptureLoop::grabSettled()
{
    return ScrollInput::grabSettled(desktop.grab, desktop.sleep);
}

void ScrollCaptureLoop::forwardStep()
{
    // Downward and sideways captures move towards the end of the page, upward ones towards its start.
    const double delta = setup.reverse ? stepPts : -stepPts;
    const int clicks = ScrollInput::clicksFor(delta, setup.scale, pixelsPerClick);
    // Kept without its sign for automaticStep, which predicts the next movement from it and
    // measures the distance per click with it.
    forwardClicks = std::abs(clicks);
    desktop.scrollWheel(setup.horizontal, clicks);
}

void ScrollCaptureLoop::backStep()
{
    const double delta = setup.reverse ? -stepPts : stepPts;
    desktop.scrollWheel(setup.horizontal, ScrollInput::clicksFor(delta, setup.scale, pixelsPerClick));
}

void ScrollCaptureLoop::reportProgress()
{
    if (reports.progress)
        reports.progress(Progress { stitcher->totalHeight(), !autoScroll, unplaced });
}

void ScrollCaptureLoop::switchToManual()
{
    autoScroll = false;
    qCWarning(lcCapture, "scroll: page did not move, switching to manual");
    if (reports.switchedToManual)
        reports.switchedToManual();
}

void ScrollCaptureLoop::run()
{
    const std::optional<QImage> first = grabSettled();
    if (!first) {
        qCWarning(lcCapture, "scroll: first frame capture failed");
        if (reports.finished)
            reports.finished(std::nullopt, false);
        return;
    }
    const QImage turned = turn(*first, setup.horizontal, setup.reverse);
    stitcher.emplace(turned.width(), setup.limitPx);
    if (reports.limit)
        reports.limit(stitcher->limit());
    stitcher->add(turned, 0, true);
    reportProgress();

    // Each step covers 60 % of the region, leaving an overlap to match on: 500 points high gives
    // steps of 300. Small regions still move by 40, so 50 points gives 40 and not 30.
    stepPts = std::max(0.6 * (setup.horizontal ? setup.region.width() : setup.region.height()), 40.0);
    previous = *first;
    if (autoScroll) {
        desktop.mouseMoved();
        desktop.sleep(firstStepDelay);
    }

    for (;;) {
        // A step that sets the flag returns Next::loop and relies on this check to end the
        // capture.
        if (stop->isSet())
            break;
        if (desktop.escapeHeld() || stitcher->totalHeight() >= stitcher->limit())
            break;
        // Memory for the next frame's rows is made ready now, not while that frame is stitched.
        stitcher->prepareNext();
        Next next = Next::end;
        if (autoScroll) {
            forwardStep();
            desktop.sleep(stepDelay);
            next = automaticStep(grabSettled());
        } else {
            desktop.sleep(manualDelay);
            next = manualStep(desktop.grab());
        }
        if (next == Next::end)
            break;
    }
    end();
}

ScrollCaptureLoop::Next ScrollCaptureLoop::automaticStep(const std::optional<QImage>& frame)
{
    if (!frame) {
        qCWarning(lcCapture, "scroll: frame capture failed");
        return Next::end;
    }
    // The movement the clicks should have made; while a click's distance is unknown, none is expected.
    const int hint = pixelsPerClick ? static_cast<int>(forwardClicks * *pixelsPerClick) : 0;
    const Stitcher::Step result
        = stitcher->add(turn(*frame, setup.horizontal, setup.reverse), hint, !pixelsPerClick.has_value());
    qCInfo(lcCapture, "scroll step %ld: %s stepPts %ld frame %ldx%ld total %ld", static_cast<long>(steps),
        qPrintable(result.text()), static_cast<long>(stepPts), static_cast<long>(frame->width()),
        static_cast<long>(frame->height()), static_cast<long>(stitcher->totalHeight()));

    switch (result.kind) {
    case Stitcher::Step::Kind::appended:
        ++steps;
        stalls = 0;
        // Measured anew after each appended frame with a positive shift: 240 pixels from 4 clicks
        // gives 60 per click, so 3 clicks are then expected to move 180.
        if (const std::optional<int> shift = stitcher->lastShift(); shift && *shift > 0 && forwardClicks > 0)
            pixelsPerClick = static_cast<double>(*shift) / forwardClicks;
        reportProgress();
        previous = *frame;
        return Next::loop;
    case Stitcher::Step::Kind::noMatch:
        // Probably too little overlap: go back and try half the distance. From 300 points the step
        // becomes 150, 75, 37.5 and then 18.75, so the fourth failure gives up. With rows already
        // appended the capture ends and keeps them; otherwise the user takes over.
        backStep();
        desktop.sleep(backStepDelay);
        stepPts *= 0.5;
        if (stepPts < 24) {
            if (steps > 0)
                stop->set();
            else
                switchToManual();
        }
        reportProgress();
        previous = *frame;
        return Next::loop;
    case Stitcher::Step::Kind::unchanged:
        break;
    }

    ++stalls;
    if (steps >= 1 && stalls >= 2) {
        // Twice in a row nothing moved: the end of the page.
        stop->set();
        reportProgress();
        return Next::loop;
    }
    // Before anything has been appended, stalls escalate: the first only nudges the pointer, the
    // second probes for the end of the page, the third nudges again and the fourth hands over to
    // the user.
    if (steps == 0 && stalls == 2)
        return endProbe(*frame);
    if (steps == 0 && stalls >= 4) {
        switchToManual();
        reportProgress();
        return Next::loop;
    }
    desktop.mouseMoved();
    desktop.sleep(nudgeDelay);
    reportProgress();
    previous = *frame;
    return Next::loop;
}

// Scrolls away from the end and compares with the last frame. A page that moves back but not
// forward was already at its end, so the capture finishes with what it has. If it does not move
// either way, the loop goes on trying.
ScrollCaptureLoop::Next ScrollCaptureLoop::endProbe(const QImage& frame)
{
    // The page has not moved since the first frame: either it cannot move, or it is already at its end.
    backStep();
    desktop.sleep(probeDelay);
    const std::optional<QImage> probe = grabSettled();
    // A probe that could not be grabbed counts as not moved.
    const bool moved = probe && ScrollInput::framesDiffer(*probe, previous);
    qCInfo(lcCapture, "scroll: end probe moved %s", ScrollCaptureLoopLocal::yesNo(moved));
    if (moved) {
        // Puts the page back where the user had it before the probe.
        forwardStep();
        qCInfo(lcCapture, "scroll: page already at its end");
        stop->set();
        reportProgress();
        atEnd = true;
        return Next::end;
    }
    desktop.mouseMoved();
    desktop.sleep(nudgeDelay);
    reportProgress();
    stalls = 2;
    previous = frame;
    return Next::loop;
}

// Takes a single grab without waiting for the page to settle, since the user may be scrolling all
// the while. A failed grab ends the capture, and the rows stitched so far are still delivered.
ScrollCaptureLoop::Next ScrollCaptureLoop::manualStep(const std::optional<QImage>& frame)
{
    if (!frame)
        return Next::end;
    const Stitcher::Step result = stitcher->add(turn(*frame, setup.horizontal, setup.reverse), 0, true);
    // A frame that cannot be placed is dropped and the next is matched against the same reference;
    // the count tells the user when scrolling runs ahead of the grabs.
    if (result.kind == Stitcher::Step::Kind::noMatch)
        ++unplaced;
    else
        unplaced = 0;
    reportProgress();
    return Next::loop;
}

void ScrollCaptureLoop::end()
{
    const bool reachedLimit = stitcher->totalHeight() >= stitcher->limit();
    if (atEnd && reports.alreadyAtEnd)
        reports.alreadyAtEnd();
    qCInfo(lcCapture, "scroll end: steps %ld auto %s stopped %s total %ld", static_cast<long>(steps),
        ScrollCaptureLoopLocal::yesNo(autoScroll), ScrollCaptureLoopLocal::yesNo(stop->isSet()),
        static_cast<long>(stitcher->totalHeight()));
    std::optional<QImage> image = turnBack(stitcher->image(), setup.horizontal, setup.reverse);
    // Only a trailing run of unplaced frames counts, as any placed or unchanged frame resets it.
    // At the height limit the image was going to end early anyway, so nothing is reported.
    if (!autoScroll && unplaced > 0 && !reachedLimit && reports.cutShort)
        reports.cutShort();
    if (reports.finished)
        reports.finished(std::move(image), reachedLimit);
}
