/*
 * Feeds pointer positions, clicks, drags and keys straight into InspectorState, with no window or
 * painting, and checks what it holds afterwards. Input arrives in points and is turned into image
 * pixels, from which the live marks, pinned marks, guides and selection are made. What the state
 * cannot do itself, such as stopping or copying a colour, comes back in the Effect that the call
 * returns. The fixture gives each test a fresh state, but the steps within a test build on each
 * other, so their order matters.
 */
#include "KivFloat/InspectorView/InspectorState.h"
#include "KivFloat/ColorMath.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A 200 × 100 pixel screen shown at 100 × 50 points (two pixels a point): white, with a black
// 40 × 20 block whose top-left pixel is (60, 30).
QImage screen()
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // The block covers pixel columns 60 to 99 and rows 30 to 49, which is 30 to 50 by 15 to 25 in
    // points. The expected spans and boxes below come from these edges.
    p.fillRect(QRect(60, 30, 40, 20), Qt::black);
    return image;
}

struct InspectorStateFixture : ::testing::Test {
    InspectorState state { screen(), QSizeF(100, 50) };

    InspectorState::Effect key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        return state.keyDown(k, m);
    }
};

} // namespace

TEST_F(InspectorStateFixture, PointsMapToClampedPixels)
{
    EXPECT_DOUBLE_EQ(state.sx, 2);
    // Pixels are rounded down: 10.3 × 2 = 20.6 reads column 20, and 4.9 × 2 = 9.8 reads row 9.
    EXPECT_EQ(state.pixel({ 10.3, 4.9 }), QPoint(20, 9));
    EXPECT_EQ(state.pixel({ 99.99, 49.99 }), QPoint(199, 99)) << "the last point reads the last pixel";
    // The far edge would be pixel (200, 100), one past the image, so it is clamped to the last
    // pixel.
    EXPECT_EQ(state.pixel({ 100, 50 }), QPoint(199, 99));
    EXPECT_EQ(state.pixel({ -3, -1 }), QPoint(0, 0));
    // A view without a size cannot give a scale by division, yet sx must still be a usable number.
    EXPECT_DOUBLE_EQ(InspectorState(screen(), QSizeF(0, 0)).sx, 2);
}

TEST_F(InspectorStateFixture, LiveSpansFollowTheAxisAndShiftShowsTheOuterBox)
{
    ASSERT_TRUE(state.updatePointer({ 40, 20 }, false)); // pixel (80, 40), inside the block
    ASSERT_EQ(state.live.size(), 2);
    // A span holds its first and last pixel, both inside the block, and the row or column it was
    // measured along. The flag is true for a vertical one.
    EXPECT_EQ(state.live[0], MeasureMark::ofSpan({ false, 60, 99, 40 }));
    EXPECT_EQ(state.live[1], MeasureMark::ofSpan({ true, 30, 49, 80 }));

    // An arrow narrows the axis from both, and the opposite arrow of the pair goes back to both.
    // The live marks are measured again at once, without a pointer move.
    key(Qt::Key_Up);
    EXPECT_EQ(state.axis, MeasureAxis::vertical);
    EXPECT_EQ(state.live, QList<MeasureMark> { MeasureMark::ofSpan({ true, 30, 49, 80 }) });
    key(Qt::Key_Down);
    EXPECT_EQ(state.axis, MeasureAxis::both);
    key(Qt::Key_Left);
    EXPECT_EQ(state.axis, MeasureAxis::horizontal);
    EXPECT_EQ(state.live, QList<MeasureMark> { MeasureMark::ofSpan({ false, 60, 99, 40 }) });
    key(Qt::Key_Right);
    EXPECT_EQ(state.axis, MeasureAxis::both);

    state.updateLive(true);
    // The box has a width and height instead of inclusive ends: columns 60 to 99 make 40.
    EXPECT_EQ(state.live, QList<MeasureMark> { MeasureMark::ofBox(QRectF(60, 30, 40, 20), true) });

    // 120 lies past the view's 100 points. The pointer is forgotten along with its live marks, so
    // nothing stale can be pinned or drawn.
    EXPECT_FALSE(state.updatePointer({ 120, 20 }, false));
    EXPECT_FALSE(state.pointer);
    EXPECT_TRUE(state.live.isEmpty());
}

TEST_F(InspectorStateFixture, ClicksPinDragsSelectAndGuidesMove)
{
    state.updatePointer({ 40, 20 }, false);
    // Less than three points is still a click: it pins the live spans.
    state.mouseDown({ 40, 20 }, false);
    // The move is 2 points across and 1 down, about 2.2 in all, so the drag stays undecided.
    state.mouseDragged({ 42, 21 });
    EXPECT_EQ(state.drag.kind, InspectorState::Drag::Kind::pending);
    state.mouseUp({ 42, 21 }, false);
    EXPECT_EQ(state.marks.size(), 2);
    EXPECT_FALSE(state.selection);

    state.mouseDown({ 10, 10 }, false);
    // Four points are enough to turn the pending drag into an area. The live spans go, as the
    // selection takes their place.
    state.mouseDragged({ 14, 10 });
    EXPECT_EQ(state.drag.kind, InspectorState::Drag::Kind::area);
    EXPECT_TRUE(state.live.isEmpty());
    // In pixels the drag runs from (20, 20) to (50.6, 34.4). Rounding the far corner up to (51,
    // 35) gives 31 × 15.
    state.mouseDragged({ 25.3, 17.2 });
    EXPECT_EQ(state.selection, QRectF(20, 20, 31, 15)) << "whole pixels, outwards";
    state.mouseUp({ 25.3, 17.2 }, false);
    // Releasing an area drag pins nothing, so the two marks are still those of the earlier click.
    EXPECT_EQ(state.marks.size(), 2);

    // Right click removes marks, then guides, never the selection; with nothing left it stops.
    state.updatePointer({ 30, 30 }, false);
    key(Qt::Key_S, Qt::AltModifier);
    // A guide is stored in pixels: the pointer at 30 points gives 60. The flag is true for a
    // vertical guide.
    ASSERT_EQ(state.guides, QList<GuideLine>({ GuideLine { true, 60 } }));
    // Two points beside the guide at 30 is near enough to take hold of it instead of starting a
    // selection.
    state.mouseDown({ 32, 5 }, false);
    EXPECT_EQ(state.drag.kind, InspectorState::Drag::Kind::guide);
    state.mouseDragged({ 45, 5 });
    state.mouseUp({ 45, 5 }, false);
    EXPECT_EQ(state.guides, QList<GuideLine>({ GuideLine { true, 90 } }));
    state.mouseDown({ 45, 5 }, false);
    state.mouseDragged({ 140, 5 });
    state.mouseUp({ 140, 5 }, false);
    EXPECT_TRUE(state.guides.isEmpty()) << "released off the screen";

    key(Qt::Key_D, Qt::AltModifier);
    // Row 60 comes from the pointer at y = 30 set by updatePointer. The drags at y = 5 did not
    // move it, or this would be 10.
    EXPECT_EQ(state.guides, QList<GuideLine>({ GuideLine { false, 60 } }));
    EXPECT_TRUE(key(Qt::Key_S).passOn);
    // Three right clicks empty the state here: one for each of the two marks, then one for the
    // guide.
    EXPECT_FALSE(state.rightMouseDown().stop);
    EXPECT_EQ(state.marks.size(), 1);
    state.rightMouseDown();
    state.rightMouseDown();
    EXPECT_TRUE(state.guides.isEmpty());
    EXPECT_FALSE(state.rightMouseDown().stop) << "a selection stays";
    EXPECT_TRUE(state.selection);
    // Escape works in two steps: it clears a selection first and stops only when there is none.
    key(Qt::Key_Escape);
    EXPECT_FALSE(state.selection);
    EXPECT_TRUE(state.rightMouseDown().stop);
    EXPECT_TRUE(key(Qt::Key_Escape).stop);
}

TEST_F(InspectorStateFixture, ArrowsMoveAndResizeTheSelectionInsideTheImage)
{
    struct Row {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QRectF start;
        QRectF after;
    };
    // Two rows traced: moving x = 5 left by ten gives -5, and the part off the image is cut,
    // leaving 0 to 25 less the ten moved, so 15 wide. Growing from x = 0 adds a pixel on each
    // side, but the left one has no room, so the width is 21 while the height becomes 22.
    const Row rows[] = {
        { "up moves up", Qt::Key_Up, Qt::NoModifier, { 10, 10, 20, 20 }, { 10, 9, 20, 20 } },
        { "down moves down", Qt::Key_Down, Qt::NoModifier, { 10, 10, 20, 20 }, { 10, 11, 20, 20 } },
        { "shift moves ten", Qt::Key_Left, Qt::ShiftModifier, { 10, 10, 20, 20 }, { 0, 10, 20, 20 } },
        { "clipped at the edge", Qt::Key_Left, Qt::ShiftModifier, { 5, 10, 20, 20 }, { 0, 10, 15, 20 } },
        { "ctrl up shrinks", Qt::Key_Up, Qt::ControlModifier, { 10, 10, 20, 20 }, { 10, 10, 20, 19 } },
        { "ctrl shift right grows by one", Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier,
            { 10, 10, 20, 20 }, { 10, 10, 21, 20 } },
        { "ctrl left stops at one pixel", Qt::Key_Left, Qt::ControlModifier, { 10, 10, 1, 1 },
            { 10, 10, 1, 1 } },
        { "] grows where there is room", Qt::Key_BracketRight, Qt::NoModifier, { 0, 10, 20, 20 },
            { 0, 9, 21, 22 } },
        { "[ keeps a 1 × 1 selection", Qt::Key_BracketLeft, Qt::NoModifier, { 10, 10, 1, 1 },
            { 10, 10, 1, 1 } },
        { "[ shrinks", Qt::Key_BracketLeft, Qt::NoModifier, { 10, 10, 20, 20 }, { 11, 11, 18, 18 } },
        { "A fits the block", Qt::Key_A, Qt::NoModifier, { 50, 25, 60, 30 }, { 60, 30, 40, 20 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The state is shared by the rows, so each sets its own selection. With a selection
        // present the arrows act on it and not on the measuring axis.
        state.selection = row.start;
        key(row.key, row.modifiers);
        EXPECT_EQ(state.selection, row.after);
    }
    state.selection = QRectF(10, 10, 20, 20);
    key(Qt::Key_Return);
    EXPECT_FALSE(state.selection);
    // Return turns the selection into a pinned box and clears it. The flag is false here and true
    // for the box measured with Shift.
    EXPECT_EQ(state.marks, QList<MeasureMark> { MeasureMark::ofBox(QRectF(10, 10, 20, 20), false) });
}

TEST_F(InspectorStateFixture, ColourKeysCopyAndOtherKeysPassOn)
{
    EXPECT_FALSE(key(Qt::Key_Tab).copy) << "no pointer";
    state.updatePointer({ 40, 20 }, false);
    const auto pixel = key(Qt::Key_Tab).copy;
    ASSERT_TRUE(pixel);
    EXPECT_EQ(pixel->kind, InspectorState::CopyKind::pixel);
    EXPECT_EQ(ColorMath::hex(pixel->color, true), QStringLiteral("#000000"));

    // The block's corner: 9 black pixels of 25, black text on white.
    state.updatePointer({ 30, 15 }, false);
    // Qt reports Shift+Tab as Key_Backtab. Around pixel (60, 30) the 25 pixels are columns 58 to
    // 62 and rows 28 to 32, of which 3 × 3 lie in the block; the less common colour is taken as
    // the text.
    const auto text = key(Qt::Key_Backtab).copy;
    ASSERT_TRUE(text);
    EXPECT_EQ(text->kind, InspectorState::CopyKind::text);
    EXPECT_EQ(ColorMath::hex(text->color, true), QStringLiteral("#000000"));

    state.selection = QRectF(50, 30, 20, 10); // half white, half black
    const auto average = key(Qt::Key_C, Qt::ControlModifier).copy;
    ASSERT_TRUE(average);
    EXPECT_EQ(average->kind, InspectorState::CopyKind::average);
    // Half of 255 is 127.5, rounded to 128, or 80 in hex. The mean is of the stored values;
    // averaging linear light would give a much lighter grey.
    EXPECT_EQ(ColorMath::hex(average->color, true), QStringLiteral("#808080"));

    EXPECT_TRUE(key(Qt::Key_W, Qt::ControlModifier).stop);
    EXPECT_TRUE(key(Qt::Key_Period, Qt::ControlModifier).stop);
    // Without Ctrl the same key is not a command and must reach whatever handles it next.
    EXPECT_TRUE(key(Qt::Key_W).passOn);
    EXPECT_TRUE(key(Qt::Key_X).passOn);
    EXPECT_TRUE(key(Qt::Key_L).toggleLoupe);
}

TEST(InspectorStateRegion, CtrlClickSelectsTheSameColourUnlessTooLarge)
{
    QImage big(2000, 1300, QImage::Format_RGB32);
    big.fill(Qt::white);
    {
        QPainter p(&big);
        p.fillRect(QRect(100, 100, 30, 10), Qt::blue);
    }
    // The view is as large as the image, so points and pixels are the same numbers here.
    InspectorState state(big, QSizeF(2000, 1300));
    state.mouseDown({ 110, 105 }, true);
    EXPECT_EQ(state.selection, QRectF(100, 100, 30, 10));
    // A Ctrl click is complete when pressed. Were a drag left pending, the next move could replace
    // the selection.
    EXPECT_EQ(state.drag.kind, InspectorState::Drag::Kind::none);
    const InspectorState::Effect refused = state.mouseDown({ 1000, 1000 }, true);
    EXPECT_TRUE(refused.regionTooLarge) << "2.6 M white pixels";
    // A refused region leaves the earlier selection as it was.
    EXPECT_EQ(state.selection, QRectF(100, 100, 30, 10));
    // Shift over the too-large area falls back to the spans.
    state.updatePointer({ 1000, 1000 }, true);
    // Shift normally gives one box; two marks show that the spans were used instead.
    ASSERT_EQ(state.live.size(), 2);
    EXPECT_EQ(state.live[0].kind, MeasureMark::Kind::span);
}

TEST(InspectorStateExit, ExitHintAndSizeLabelsTakeTheClick)
{
    InspectorState state(screen(), QSizeF(100, 50));
    // Painting normally fills in these rectangles. They are set by hand here, in points, so that
    // the clicks can be tested without drawing.
    state.exitHit = QRectF(40, 0, 20, 8);
    state.labelHits = { QRectF(5, 40, 20, 8) };
    EXPECT_TRUE(state.mouseDown({ 45, 4 }, false).stop);
    const InspectorState::Effect flip = state.mouseDown({ 10, 44 }, false);
    EXPECT_TRUE(flip.flipUnits);
    // The click is used up by the label, so it starts no drag and pins nothing.
    EXPECT_EQ(state.drag.kind, InspectorState::Drag::Kind::none);
}
