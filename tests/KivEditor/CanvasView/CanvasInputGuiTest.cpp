// Pointer gestures and keys on a shown canvas: what each makes of the document, at several zooms,
// with one undo step per gesture and nothing left to save after a cancelled one.
#include "KivEditor/CanvasView/CanvasInput.h"

#include "tests/KivEditor/support/CanvasHarness.h"
#include "tests/KivEditor/support/RenderFixtures.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

// Drives a 400 by 300 test image in an 800 by 600 canvas through press, move, release and key
// calls, then reads the outcome from the document, the model and the input's own state. Gesture
// points usually start as image coordinates that `h.view` turns into canvas ones, while distances
// added afterwards are canvas units, so they cover more image at a low zoom. Undo counts and the
// unsaved flag show whether a gesture was recorded, cancelled or ignored. googletest builds a new
// fixture for each test, so tools, selections and held keys do not carry over.
class CanvasInputTest : public ::testing::Test {
protected:
    CanvasHarness h { RenderFixtures::screen(400, 300), QSize(800, 600) };

    // This is a reference to the document's current list, so read it after the edit; the state
    // before an edit has to be kept as a copy, as the tests do with the result of `placed`.
    const QList<Annotation>& annotations() const { return h.document->annotations(); }
    qsizetype undoSteps() const { return h.document->undoStack().size(); }
    // The add goes through the document and takes an undo step of its own, so a test must read its
    // baseline afterwards or count the placed annotations too. The returned copy keeps the id and
    // the original geometry for later comparison.
    Annotation placed(AnnotationKind kind, const QRectF& rect, const QList<QPointF>& points = {})
    {
        Annotation a = RenderFixtures::annotation(kind, rect, points);
        h.document->add(a);
        return a;
    }
};

} // namespace

TEST_F(CanvasInputTest, DragsCreateEachKindAsOneUndoStep)
{
    struct Row {
        EditorTool tool;
        AnnotationKind kind;
    };
    const Row rows[] = {
        { EditorTool::rect, AnnotationKind::rect },
        { EditorTool::ellipse, AnnotationKind::ellipse },
        { EditorTool::line, AnnotationKind::line },
        { EditorTool::pen, AnnotationKind::pen },
        { EditorTool::pixelate, AnnotationKind::pixelate },
        { EditorTool::erase, AnnotationKind::erase },
        { EditorTool::spotlight, AnnotationKind::spotlight },
        { EditorTool::magnifier, AnnotationKind::magnifier },
        { EditorTool::measure, AnnotationKind::measure },
    };
    for (const double zoom : { 0.25, 1.0, 4.0 }) {
        h.zoomTo(zoom);
        for (const Row& row : rows) {
            SCOPED_TRACE(
                QStringLiteral("%1 at %2").arg(EditorTools::title(row.tool)).arg(zoom).toStdString());
            h.document->setAnnotationsLive({});
            h.model->setTool(row.tool);
            // Read after the list is emptied and the tool set, so the difference of one below
            // belongs to the drag alone.
            const qsizetype steps = undoSteps();
            const QPointF from = h.view(QPointF(150, 120));
            h.drag(from, from + QPointF(40, 30), {}, 8);
            ASSERT_EQ(annotations().size(), 1);
            EXPECT_EQ(annotations().first().kind, row.kind);
            EXPECT_EQ(undoSteps(), steps + 1);
            // Every created box lies where the pointer went, at any zoom.
            // (A magnifier's frame holds its lens too: its source area is where the pointer went.)
            const Annotation& made = annotations().first();
            const QRectF frame = row.kind == AnnotationKind::magnifier ? made.rect : made.frame();
            // The drag is 40 canvas units wide, which is 160 image pixels at zoom 0.25 and 10 at
            // zoom 4. The tolerance scales with it, a fifth of that width plus one pixel: 33 at
            // 0.25, 9 at 1 and 3 at 4.
            EXPECT_NEAR(frame.left(), 150, 40 / zoom * 0.2 + 1);
            EXPECT_NEAR(frame.right(), 150 + 40 / zoom, 40 / zoom * 0.2 + 1);
        }
    }
}

TEST_F(CanvasInputTest, ClicksPlaceCountersAndTinyBoxesAreDropped)
{
    h.model->setTool(EditorTool::counter);
    h.click(h.view(QPointF(100, 100)));
    h.click(h.view(QPointF(200, 100)));
    ASSERT_EQ(annotations().size(), 2);
    EXPECT_EQ(annotations()[1].kind, AnnotationKind::counter);
    EXPECT_EQ(undoSteps(), 2);

    h.model->setTool(EditorTool::rect);
    const QPointF from = h.view(QPointF(50, 200));
    // Only the width is tiny here, 2 against a height of 40: one short side is enough to drop the
    // box, and a dropped box must leave no undo step.
    h.drag(from, from + QPointF(2, 40));
    EXPECT_EQ(annotations().size(), 2);
    EXPECT_EQ(undoSteps(), 2);
}

TEST_F(CanvasInputTest, MoveIsOneStepAndEscRestoresTheUnsavedFlag)
{
    const Annotation box = placed(AnnotationKind::rect, QRectF(100, 100, 60, 40));
    // Placing the box is itself an edit, so the document is marked clean first; a flag set later
    // can then only come from the gesture.
    h.document->markClean();
    ASSERT_FALSE(h.document->isDirty());
    h.model->setTool(EditorTool::select);
    const qsizetype steps = undoSteps();

    // Pressed, dragged, then Esc before the release: as if it never happened.
    const QPointF grip = h.view(QPointF(100, 130));
    h.press(grip);
    h.move(grip + QPointF(30, 10));
    h.move(grip + QPointF(60, 20));
    // Shows that the drag already changes the document before the release; without this the
    // restore check below could pass on a move that never began.
    EXPECT_NE(annotations().first().rect, box.rect);
    h.key(Qt::Key_Escape);
    // The button still comes up after Esc, and this late release must not commit the cancelled
    // move.
    h.release(grip + QPointF(60, 20));
    EXPECT_EQ(annotations().first().rect, box.rect);
    EXPECT_FALSE(h.document->isDirty());
    EXPECT_EQ(undoSteps(), steps);

    // Snapping could shift the box off the pointer's path, and the next check wants exactly 60 and
    // 20.
    h.model->setSnap(false);
    h.drag(grip, grip + QPointF(60, 20));
    EXPECT_EQ(annotations().first().rect, box.rect.translated(60, 20));
    EXPECT_EQ(undoSteps(), steps + 1);
    // A click without a drag records nothing.
    h.click(h.view(QPointF(160, 140)));
    // The moved box spans x 160 to 220 and y 120 to 160, so the click hit its left edge: a press
    // on an annotation, not on empty canvas.
    EXPECT_EQ(undoSteps(), steps + 1);
}

TEST_F(CanvasInputTest, MoveSnapsToAnotherAnnotation)
{
    placed(AnnotationKind::rect, QRectF(200, 50, 50, 50));
    const Annotation moving = placed(AnnotationKind::rect, QRectF(50, 150, 50, 50));
    h.model->setTool(EditorTool::select);
    h.model->setSnap(true);
    const QPointF grip = h.view(QPointF(50, 175));
    h.press(grip);
    h.move(grip + QPointF(70, 0));
    h.move(grip + QPointF(147, 0)); // every edge 3 px short of the other's: the left one wins
    EXPECT_FALSE(h.canvas->input().guides.isEmpty());
    h.release(grip + QPointF(147, 0));
    // The pointer alone would put the left edge at 50 + 147 = 197; the release must keep the
    // snapped 200 and clear the guides.
    EXPECT_EQ(annotations().last().rect.left(), 200);
    EXPECT_TRUE(h.canvas->input().guides.isEmpty());
}

TEST_F(CanvasInputTest, HandleDragResizesAndEscRestores)
{
    const Annotation box = placed(AnnotationKind::rect, QRectF(100, 100, 60, 40));
    h.model->setTool(EditorTool::select);
    h.model->setSelection({ box.id });
    h.document->markClean();
    const QPointF corner = h.view(QPointF(160, 140));
    h.press(corner);
    h.move(corner + QPointF(20, 20));
    EXPECT_EQ(annotations().first().rect, QRectF(100, 100, 80, 60));
    h.key(Qt::Key_Escape);
    h.release(corner + QPointF(20, 20));
    EXPECT_EQ(annotations().first().rect, box.rect);
    EXPECT_FALSE(h.document->isDirty());

    h.drag(corner, corner + QPointF(20, 20));
    EXPECT_EQ(annotations().first().rect, QRectF(100, 100, 80, 60));
    // One step for placing the box and one for the finished resize; the cancelled resize added
    // none.
    EXPECT_EQ(h.document->undoStack().size(), 2);
}

TEST_F(CanvasInputTest, RubberBandSelectsWhatItMeets)
{
    const Annotation a = placed(AnnotationKind::rect, QRectF(50, 50, 30, 30));
    const Annotation b = placed(AnnotationKind::ellipse, QRectF(150, 50, 30, 30));
    placed(AnnotationKind::rect, QRectF(300, 200, 30, 30));
    h.model->setTool(EditorTool::select);
    // The band runs up and left from empty canvas, so its start is the bottom right corner. It
    // spans x 40 to 200 and y 40 to 110, which takes in the first two shapes and misses the one at
    // 300, 200.
    const QPointF from = h.view(QPointF(200, 110));
    h.press(from);
    h.move(h.view(QPointF(120, 70)));
    h.move(h.view(QPointF(40, 40)));
    EXPECT_TRUE(h.canvas->input().rubber.has_value());
    h.release(h.view(QPointF(40, 40)));
    EXPECT_EQ(h.model->selection(), (QSet<QUuid> { a.id, b.id }));
    EXPECT_FALSE(h.canvas->input().rubber.has_value());
    // Three placed shapes make three steps; selecting adds none.
    EXPECT_EQ(h.document->undoStack().size(), 3);
}

TEST_F(CanvasInputTest, KeysEditTheSelection)
{
    const Annotation box = placed(AnnotationKind::rect, QRectF(100, 100, 60, 40));
    h.model->setTool(EditorTool::select);
    h.model->setSelection({ box.id });
    const qsizetype steps = undoSteps();
    struct Row {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QRectF expected;
    };
    // The rows build on one another, so their order matters: x goes from 100 to 101, then y from
    // 100 to 110, then the width from 60 to 59.
    const Row rows[] = {
        { "right", Qt::Key_Right, {}, QRectF(101, 100, 60, 40) },
        { "shift down by ten", Qt::Key_Down, Qt::ShiftModifier, QRectF(101, 110, 60, 40) },
        { "ctrl left shrinks", Qt::Key_Left, Qt::ControlModifier, QRectF(101, 110, 59, 40) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        h.key(row.key, row.modifiers);
        EXPECT_EQ(annotations().first().rect, row.expected);
    }
    // Quick nudges merge into one step.
    EXPECT_EQ(undoSteps(), steps + 1);
    h.key(Qt::Key_Delete);
    EXPECT_TRUE(annotations().isEmpty());
    EXPECT_TRUE(h.model->selection().isEmpty());
    h.document->undo();
    EXPECT_EQ(annotations().size(), 1);
}

TEST_F(CanvasInputTest, EscLadderThenTheWindow)
{
    const Annotation box = placed(AnnotationKind::rect, QRectF(100, 100, 60, 40));
    h.model->setSelection({ box.id });
    h.model->setRegion(QRectF(10, 10, 50, 50));
    // One press takes one rung: the region goes first while the selection stays, and the next
    // press clears the selection but keeps the annotation.
    h.key(Qt::Key_Escape);
    EXPECT_FALSE(h.model->region().has_value());
    EXPECT_EQ(h.model->selection().size(), 1);
    h.key(Qt::Key_Escape);
    EXPECT_TRUE(h.model->selection().isEmpty());
    EXPECT_EQ(annotations().size(), 1);
    EXPECT_EQ(h.document->undoStack().size(), 1);
}

TEST_F(CanvasInputTest, ToolLettersDigitsAndBrackets)
{
    h.key(Qt::Key_R, {}, "r");
    EXPECT_EQ(h.model->tool(), EditorTool::rect);
    h.key(Qt::Key_A, {}, "a");
    EXPECT_EQ(h.model->tool(), EditorTool::arrow);
    // Read after the arrow is chosen, so a width that differs between tools cannot upset the
    // comparison.
    const double width = h.model->currentStyle().width;
    h.key(Qt::Key_BracketRight, {}, "]");
    EXPECT_EQ(h.model->currentStyle().width, width + 1);
    // Ctrl+letter is a window shortcut, never a tool.
    h.key(Qt::Key_R, Qt::ControlModifier, "r");
    EXPECT_EQ(h.model->tool(), EditorTool::arrow);

    const Annotation spot = placed(AnnotationKind::spotlight, QRectF(50, 50, 80, 80));
    h.model->setSelection({ spot.id });
    // With a spotlight selected, a digit sets its param in tenths, 3 giving 0.3.
    h.key(Qt::Key_3, {}, "3");
    EXPECT_NEAR(annotations().first().param, 0.3, 1e-9);
}

TEST_F(CanvasInputTest, ZoomBoxWithZIsReleasedByItsOwnKey)
{
    const double before = h.model->zoom();
    // Z pressed on one layout (scan code 52) and released as another character: the physical key
    // releases it.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, 52, 0, 0, "z");
    QApplication::sendEvent(h.canvas, &down);
    EXPECT_TRUE(h.canvas->input().zDown);
    const QPointF from = h.view(QPointF(100, 100));
    // The box is 100 by 75 image pixels, the same 4:3 shape as the canvas. While Z is held the
    // drag must zoom and draw nothing.
    h.drag(from, h.view(QPointF(200, 175)));
    EXPECT_GT(h.model->zoom(), before);
    EXPECT_TRUE(h.model->zoom() <= 16);
    EXPECT_TRUE(h.document->annotations().isEmpty());
    // The fourth argument is the native scan code; it matches the press while the key and text do
    // not.
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Y, Qt::NoModifier, 52, 0, 0, "y");
    QApplication::sendEvent(h.canvas, &up);
    EXPECT_FALSE(h.canvas->input().zDown);
}

TEST_F(CanvasInputTest, FocusLossForgetsHeldKeys)
{
    h.key(Qt::Key_Space, {}, " ");
    h.key(Qt::Key_Z, {}, "z");
    ASSERT_TRUE(h.canvas->input().spaceDown);
    ASSERT_TRUE(h.canvas->input().zDown);
    // `h.key` presses without releasing, so both keys are still held here. Losing the focus has to
    // clear them, since their releases may go to another window.
    h.canvas->input().focusLost();
    EXPECT_FALSE(h.canvas->input().spaceDown);
    EXPECT_FALSE(h.canvas->input().zDown);
    // A drag now draws with the tool rather than panning.
    h.model->setTool(EditorTool::rect);
    const QPointF from = h.view(QPointF(100, 100));
    h.drag(from, from + QPointF(50, 50));
    EXPECT_EQ(annotations().size(), 1);
}

TEST_F(CanvasInputTest, SpaceDragPansWithoutEditing)
{
    h.zoomTo(4);
    const QPointF offset = h.canvas->offset();
    h.key(Qt::Key_Space, {}, " ");
    // These are plain canvas points, not image ones: the pointer travels -100, -50 and the offset
    // must change by the same amount, whatever the zoom.
    h.drag(QPointF(400, 300), QPointF(300, 250));
    h.keyUp(Qt::Key_Space, {}, " ");
    EXPECT_EQ(h.canvas->offset(), offset + QPointF(-100, -50));
    EXPECT_TRUE(annotations().isEmpty());
}

TEST_F(CanvasInputTest, ScrollPansAndCtrlScrollZooms)
{
    h.zoomTo(2);
    const QPointF offset = h.canvas->offset();
    h.canvas->input().scroll(QPointF(0, -30), true, {}, QPointF(400, 300));
    EXPECT_EQ(h.canvas->offset(), offset + QPointF(0, -30));
    const double zoom = h.model->zoom();
    h.canvas->input().scroll(QPointF(0, 1), false, Qt::ControlModifier, QPointF(400, 300));
    EXPECT_GT(h.model->zoom(), zoom);
    // A pinch: the gesture's magnification multiplies the zoom about the pointer.
    const double pinched = h.model->zoom();
    h.canvas->input().magnify(0.5, QPointF(400, 300));
    // A magnification of 0.5 stands for a factor of 1 + 0.5.
    EXPECT_NEAR(h.model->zoom(), pinched * 1.5, 1e-6);
}
