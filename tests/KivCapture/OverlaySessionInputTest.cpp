// The mouse side of the overlay session: snapping, what a release decides, gestures on the
// selection and drags that cross screens.
#include "KivCapture/OverlayGeometry.h"
#include "KivKit/Settings/AppSettings.h"
#include "tests/KivCapture/support/OverlaySessionRig.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

using Case = OverlayOutcome::Kind::Case;
using OverlayModifier::command;
using OverlayModifier::option;
using OverlayModifier::shift;

// A press alone already creates a selection, so its top left corner shows where the press was
// anchored without any drag. Each row builds its own rig, which keeps windows and labels from one
// row out of the next.
TEST(OverlaySessionInputTest, SnapsToTheNearestEdgeWithinSixPoints)
{
    struct Row {
        const char* name;
        QPointF press; // global, screen 0
        quint64 modifiers;
        QList<WindowInfo> windows;
        QPointF anchor;
        // True expects a window label, false a content label, and nullopt expects no label at all.
        std::optional<bool> label; // window label, content label, none
    };
    // The two axes snap independently. At (204, 302) the first window's left edge is 4 points
    // away, while the second window's left and top edges are 2 away each, giving (206, 300). At
    // (3, 100) the window edge at 1 beats the screen edge at 0 by 2 points to 3, and y stays 100
    // because no horizontal edge is near. The edge at 107 is 7 points from 100, just past the
    // limit.
    const Row rows[] = {
        { "screen edges alone: no label", { 4, 5 }, 0, {}, { 0, 0 }, std::nullopt },
        { "Alt: to the pixel", { 4, 5 }, option, {}, { 4, 5 }, std::nullopt },
        { "nearer of two windows wins whatever is in front", { 204, 302 }, 0,
            { windowAt(1, QRectF(200, 100, 300, 400)), windowAt(2, QRectF(206, 300, 100, 100)) },
            { 206, 300 }, true },
        { "a window edge beats the screen edge when nearer", { 3, 100 }, 0,
            { windowAt(1, QRectF(1, 50, 300, 300)) }, { 1, 100 }, true },
        { "too far: nothing", { 100, 100 }, 0, { windowAt(1, QRectF(107, 40, 300, 300)) }, { 100, 100 },
            std::nullopt },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OverlaySessionRig rig;
        rig.windows = row.windows;
        rig.begin();
        rig.activate();
        rig->mouseDown(1, row.modifiers, row.press);
        // The assertion guards the dereference below, since reading an empty optional is undefined
        // behaviour.
        ASSERT_TRUE(rig->sel);
        EXPECT_EQ(rig->sel->topLeft(), row.anchor);
        EXPECT_EQ(rig->snapLabelAt.has_value(), row.label.has_value());
        if (row.label) {
            EXPECT_EQ(rig->snapToWindow, *row.label);
        }
    }
}

TEST(OverlaySessionInputTest, SnapsToAContentEdgeOfTheFrozenImage)
{
    OverlaySessionRig rig;
    QImage frozen = OverlaySessionRig::whiteImage(1000, 600);
    // The bar covers columns 304 to 306 over the full height, so it offers a vertical edge 4
    // points from the press at x = 300 and no horizontal one near y = 200. The temporary painter
    // is destroyed at the end of the statement, so painting is finished before the image is handed
    // to the session.
    QPainter(&frozen).fillRect(QRect(304, 0, 3, 600), Qt::black);
    rig.begin();
    rig->setFrozenImage(1, frozen);
    rig->mouseDown(1, 0, QPointF(300, 200));
    ASSERT_TRUE(rig->sel);
    EXPECT_EQ(rig->sel->left(), 304) << "the line's first column";
    EXPECT_EQ(rig->sel->top(), 200);
    ASSERT_TRUE(rig->snapLabelAt);
    EXPECT_FALSE(rig->snapToWindow);

    // The setting is read while the session runs: the same press at the same place now stays at
    // 300, and it replaces the earlier selection.
    AppSettings::shared().setSnapEdges(false);
    rig->mouseDown(1, 0, QPointF(300, 200));
    EXPECT_EQ(rig->sel->left(), 300) << "snapping is a setting";
}

// Three results are possible after a release: the session ends with an outcome, it stays open with
// a selection to adjust, or it stays open with the selection gone.
TEST(OverlaySessionInputTest, ReleaseDecides)
{
    struct Row {
        const char* name;
        OverlayPurpose purpose;
        bool advanced;
        bool captureOnRelease;
        QPointF from, to;
        quint64 modifiers;
        // Without a value the release must leave the overlay open, and `adjusting` then tells
        // whether the selection survives.
        std::optional<Case> ends;
        bool adjusting;
    };
    const OverlayPurpose area = OverlayPurpose::image(CaptureMode::area);
    // A movement of one point, as from (150, 150) to (151, 151), still counts as a click. Capture
    // on release only decides for an advanced image overlay: the classic row and the plain text
    // row both have it off and capture all the same.
    const Row rows[] = {
        { "classic: releasing captures", area, false, false, { 100, 100 }, { 300, 250 }, 0, Case::region,
            false },
        { "advanced, capture on release", area, true, true, { 100, 100 }, { 300, 250 }, 0, Case::region,
            false },
        { "advanced, keep adjusting", area, true, false, { 100, 100 }, { 300, 250 }, 0, std::nullopt, true },
        { "click on a window picks it", area, true, true, { 150, 150 }, { 151, 151 }, 0, Case::window,
            false },
        { "click on the desktop clears", area, true, true, { 600, 500 }, { 601, 501 }, 0, std::nullopt,
            false },
        { "click in a scrolling overlay selects the window", OverlayPurpose::image(CaptureMode::scrolling),
            true, true, { 150, 150 }, { 151, 151 }, 0, Case::region, false },
        { "text: releasing captures", OverlayPurpose::ocr(OCRCaptureMode::area), true, false, { 100, 100 },
            { 300, 250 }, 0, Case::region, false },
        { "text with Shift collects", OverlayPurpose::ocr(OCRCaptureMode::area), true, true, { 100, 100 },
            { 300, 250 }, shift, std::nullopt, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OverlaySessionRig rig(row.purpose, row.advanced);
        AppSettings::shared().setCaptureOnRelease(row.captureOnRelease);
        // The window contains the click at (150, 150) but not the one at (600, 500). Its left and
        // top edges lie 20 and 10 points from the drag's start at (100, 100), out of snapping
        // range, so the dragged rectangle stays exactly 200 by 150.
        rig.windows = { windowAt(9, QRectF(120, 110, 300, 200)) };
        rig.begin();
        rig.activate();
        rig.drag(row.from, row.to, row.modifiers);
        ASSERT_EQ(rig.outcomes.size(), row.ends ? 1u : 0u);
        EXPECT_EQ(rig->adjusting, row.adjusting);
        if (!row.ends) {
            // Only an adjusting session keeps its selection. A click on the desktop drops it, and
            // a region collected with Shift no longer counts as the current selection.
            EXPECT_EQ(rig->sel.has_value(), row.adjusting);
            continue;
        }
        const OverlayOutcome& outcome = rig.outcomes[0];
        EXPECT_EQ(outcome.kind.which(), *row.ends);
        if (*row.ends == Case::window) {
            EXPECT_EQ(outcome.kind.windowInfo()->id, 9u);
        }
        // A click in a scrolling overlay ends as a region rather than a window, with the window's
        // frame as its rectangle.
        if (*row.ends == Case::region && row.purpose.isScrolling()) {
            EXPECT_EQ(outcome.regions.value(0).second, QRectF(120, 110, 300, 200));
        } else if (*row.ends == Case::region) {
            EXPECT_EQ(outcome.regions.value(0).second, QRectF(100, 100, 200, 150));
        }
    }
}

TEST(OverlaySessionInputTest, ShiftCollectsTextRegionsInOrder)
{
    OverlaySessionRig rig(OverlayPurpose::ocr(OCRCaptureMode::area));
    rig.begin();
    rig.drag({ 10, 10 }, { 60, 40 }, shift);
    rig.drag({ 100, 10 }, { 160, 40 }, shift);
    // These points are local to screen 1 and turned into global ones by `at`. The width of 50.5
    // points is 101 pixels on that 2× screen, so it must not be rounded to whole points.
    rig.drag(rig.at(1, 10, 10), rig.at(1, 60.5, 40), shift);
    ASSERT_TRUE(rig.outcomes.empty());
    // A release without Shift closes the collection: its own region is added last, after the three
    // waiting ones, and a single outcome carries all four.
    rig.drag({ 300, 300 }, { 350, 330 }, 0);
    ASSERT_EQ(rig.outcomes.size(), 1u);
    const OverlayOutcome& outcome = rig.outcomes[0];
    ASSERT_EQ(outcome.regions.size(), 4);
    EXPECT_EQ(outcome.regions[0].second, QRectF(10, 10, 50, 30));
    EXPECT_EQ(outcome.regions[1].second, QRectF(100, 10, 60, 30));
    // Each region is paired with its screen, and its rectangle is local to that screen, which is
    // why it starts at (10, 10) and not at a global x.
    EXPECT_EQ(outcome.regions[2].first.displayID, 2u);
    EXPECT_EQ(outcome.regions[2].second, QRectF(10, 10, 50.5, 30)) << "half points are whole pixels at 2×";
    EXPECT_EQ(outcome.regions[3].second, QRectF(300, 300, 50, 30));
    EXPECT_EQ(outcome.target->displayID, 1u) << "the screen of the first region";
}

TEST(OverlaySessionInputTest, DragKeepsItsScreenWhenThePointerCrosses)
{
    OverlaySessionRig rig;
    rig.begin();
    rig.drag({ 900, 100 }, rig.at(1, 300, 700), 0, false);
    ASSERT_TRUE(rig->sel);
    EXPECT_EQ(rig->selIndex, 0);
    // The pointer's global position is beyond x = 1000 and below y = 600, so both are cut to
    // screen 0's far corner: 1000 - 900 = 100 wide and 600 - 100 = 500 high.
    EXPECT_EQ(*rig->sel, QRectF(900, 100, 100, 500)) << "clamped to screen 0";
    EXPECT_EQ(rig->pointerIndex, 1) << "the pointer itself is tracked on screen 1";
}

TEST(OverlaySessionInputTest, ReleaseOutsideEveryScreenKeepsTheClampedSelection)
{
    OverlaySessionRig rig;
    rig.begin();
    // The end point lies on no screen. Clamping it to (0, 0) gives a rectangle from there to the
    // press at (100, 100), and the release still captures.
    rig.drag({ 100, 100 }, { -500, -400 });
    ASSERT_EQ(rig.outcomes.size(), 1u);
    EXPECT_EQ(rig.outcomes[0].kind.which(), Case::region);
    EXPECT_EQ(rig.outcomes[0].regions.value(0).second, QRectF(0, 0, 100, 100));
    EXPECT_EQ(rig.outcomes[0].target->displayID, 1u);
}

TEST(OverlaySessionInputTest, ShiftSquaresAndSpaceMovesANewSelection)
{
    OverlaySessionRig rig;
    rig.begin();
    rig->mouseDown(1, 0, { 100, 100 });
    rig->mouseDragged(shift, { 160, 120 });
    // The larger of the two distances, 60 across against 20 down, sets both sides.
    EXPECT_EQ(*rig->sel, QRectF(100, 100, 60, 60));
    rig->mouseDragged(shift, { 40, 130 });
    // The pointer is 60 left of and 30 below the anchor, so the square has side 60 and grows left
    // and down.
    EXPECT_EQ(*rig->sel, QRectF(40, 100, 60, 60)) << "the sign follows the pointer's side";

    rig->mouseDragged(0, { 200, 200 });
    rig->keyDown(OverlayKey::space, 0, false);
    EXPECT_FALSE(rig->windowMode) << "Space while drawing does not switch to window mode";
    rig->mouseDragged(0, { 250, 230 });
    // While Space is held, the movement from (200, 200) to (250, 230) shifts the whole rectangle
    // by (50, 30), its anchor included.
    EXPECT_EQ(*rig->sel, QRectF(150, 130, 100, 100)) << "the rectangle follows without changing size";
    rig->keyUp(OverlayKey::space);
    rig->mouseDragged(0, { 260, 240 });
    // After Space is let go, sizing goes on from the moved anchor: (260, 240) minus (150, 130) is
    // 110 each way. With the old anchor the rectangle would jump back to (100, 100).
    EXPECT_EQ(*rig->sel, QRectF(150, 130, 110, 110));

    OverlaySessionRig text(OverlayPurpose::ocr(OCRCaptureMode::area));
    text.begin();
    text->mouseDown(1, 0, { 100, 100 });
    text->mouseDragged(shift, { 160, 120 });
    EXPECT_EQ(*text->sel, QRectF(100, 100, 60, 20)) << "Shift collects in a text overlay, it does not square";
}

TEST(OverlaySessionInputTest, AdjustingMovesResizesAndCommitsWithADoubleClick)
{
    OverlaySessionRig rig;
    AppSettings::shared().setCaptureOnRelease(false);
    rig.begin();
    rig.drag({ 100, 100 }, { 300, 200 });
    ASSERT_TRUE(rig->adjusting);

    rig.drag({ 300, 150 }, { 320, 150 }); // handle 3: the right edge only
    EXPECT_EQ(*rig->sel, QRectF(100, 100, 220, 100));
    rig.drag({ 320, 150 }, { 50, 150 }); // past the left edge: flips
    // The left edge at 100 stays fixed while the dragged edge goes to 50. The edges swap roles, so
    // the width stays positive.
    EXPECT_EQ(*rig->sel, QRectF(50, 100, 50, 100));
    // The press at x = 75 is well inside the 50 to 100 span, so it moves the selection instead of
    // taking a handle. The move ends at 1000 - 50 = 950 with the size kept.
    rig.drag({ 75, 150 }, { 2000, 150 }); // moving stops at the screen edge
    EXPECT_EQ(*rig->sel, QRectF(950, 100, 50, 100));
    ASSERT_TRUE(rig.outcomes.empty());

    // The second press of a double click commits by itself, with no release needed.
    rig->mouseDown(2, 0, { 970, 150 });
    ASSERT_EQ(rig.outcomes.size(), 1u);
    EXPECT_EQ(rig.outcomes[0].regions.value(0).second, QRectF(950, 100, 50, 100));
}

TEST(OverlaySessionInputTest, WindowModeClickPicksTheWindowUnderThePointer)
{
    OverlaySessionRig rig;
    // The list runs from front to back: both windows contain (60, 60), and the first one must win.
    rig.windows = { windowAt(3, QRectF(50, 50, 100, 100)), windowAt(4, QRectF(0, 0, 500, 500)) };
    rig.begin();
    rig.activate();
    rig->keyDown(OverlayKey::space, 0, false);
    ASSERT_TRUE(rig->windowMode);
    rig->mouseDown(1, 0, { 600, 550 });
    rig->mouseUp(0, { 600, 550 });
    EXPECT_TRUE(rig.outcomes.empty()) << "no window there";
    rig->pointerMoved({ 60, 60 });
    ASSERT_TRUE(rig->hoverWindow);
    EXPECT_EQ(rig->hoverWindow->id, 3u);
    // In window mode the release does the picking, with no press sent before it here. Alt inverts
    // the shadow setting for this capture.
    rig->mouseUp(option, { 60, 60 });
    ASSERT_EQ(rig.outcomes.size(), 1u);
    EXPECT_EQ(rig.outcomes[0].kind.windowInfo()->id, 3u) << "the front window";
    EXPECT_TRUE(rig.outcomes[0].invertShadow);
}

TEST(OverlaySessionInputTest, CtrlSlowsThePointerToAQuarterInImageOverlays)
{
    OverlaySessionRig rig;
    rig.begin();
    rig.activate();
    // A plain move first sets the position that the slowed steps are measured from.
    rig->pointerMoved(rig->eventPoint(0, { 100, 100 }, 0));
    rig.commandDown = true;
    QPointF p = rig->eventPoint(0, { 140, 100 }, command);
    // The mouse moved 40 points, a quarter of which is 10.
    EXPECT_EQ(p, QPointF(110, 100));
    // Each slowed point is fed back as the pointer's position, because the next step is measured
    // from it and not from where the raw event was.
    rig->pointerMoved(p);
    p = rig->eventPoint(0, { 150, 100 }, command); // the cursor was put at 110: the mouse moved 40 more
    EXPECT_EQ(p, QPointF(120, 100));
    rig->pointerMoved(p);
    ASSERT_FALSE(rig.warps.isEmpty());
    EXPECT_EQ(rig.warps.last(), QPointF(120, 100));

    // Ctrl let go where no view saw it: the watchdog notices within 0.2 s.
    rig.commandDown = false;
    rig.clock.advance(0.21);
    EXPECT_FALSE(rig->slow);
    // Unslowed again, the event's point passes through as it is. A session still slow would give
    // 120 + 180 / 4 = 165.
    EXPECT_EQ(rig->eventPoint(0, { 300, 100 }, 0), QPointF(300, 100));

    OverlaySessionRig text(OverlayPurpose::ocr(OCRCaptureMode::area));
    text.commandDown = true;
    text.begin();
    // The event's point is local to its screen and the result is global.
    EXPECT_EQ(text->eventPoint(1, { 40, 0 }, command), text.at(1, 40, 0)) << "never in a text overlay";
    EXPECT_FALSE(text->slow);
}

} // namespace
