// Typing a text annotation in place: the floating editor, its keys, input-method text, and one
// undo step per edit.
#include "KivEditor/CanvasView/CanvasView.h"

#include "tests/KivEditor/support/CanvasHarness.h"
#include "tests/KivEditor/support/RenderFixtures.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <ctime>

namespace {

class CanvasViewTextTest : public ::testing::Test {
protected:
    CanvasHarness h { RenderFixtures::screen(400, 300), QSize(800, 600) };

    QPlainTextEdit* editor() const { return qobject_cast<QPlainTextEdit*>(h.canvas->textEditor()); }
    void type(const QString& text, Qt::KeyboardModifiers modifiers = {})
    {
        for (const QChar c : text) {
            QKeyEvent event(QEvent::KeyPress, 0, modifiers, QString(c));
            QApplication::sendEvent(editor(), &event);
        }
    }
    void press(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(editor(), &event);
    }
    void startNewText()
    {
        h.model->setTool(EditorTool::text);
        h.click(h.view(QPointF(100, 100)));
    }
};

} // namespace

TEST_F(CanvasViewTextTest, NewTextIsOneUndoStepAndItsBoxFitsTheText)
{
    startNewText();
    ASSERT_NE(editor(), nullptr);
    ASSERT_EQ(h.document->annotations().size(), 1);
    const double emptyWidth = h.document->annotations().first().rect.width();
    type("Hello");
    press(Qt::Key_Return, Qt::ShiftModifier);
    type("world");
    const Annotation live = h.document->annotations().first();
    EXPECT_EQ(live.text, "Hello\nworld");
    EXPECT_GT(live.rect.width(), emptyWidth);
    EXPECT_TRUE(h.document->undoStack().isEmpty()); // nothing recorded while typing
    press(Qt::Key_Return);
    EXPECT_EQ(editor(), nullptr);
    ASSERT_EQ(h.document->annotations().size(), 1);
    EXPECT_EQ(h.document->annotations().first().text, "Hello\nworld");
    EXPECT_EQ(h.document->undoStack().size(), 1);
    h.document->undo();
    EXPECT_TRUE(h.document->annotations().isEmpty());
}

TEST_F(CanvasViewTextTest, EscOnAnEmptyNewTextLeavesNothing)
{
    h.document->markClean();
    startNewText();
    ASSERT_NE(editor(), nullptr);
    press(Qt::Key_Escape);
    EXPECT_EQ(editor(), nullptr);
    EXPECT_TRUE(h.document->annotations().isEmpty());
    EXPECT_TRUE(h.document->undoStack().isEmpty());
    EXPECT_FALSE(h.document->isDirty());
    EXPECT_TRUE(h.model->selection().isEmpty());
}

TEST_F(CanvasViewTextTest, InputMethodTextArrives)
{
    startNewText();
    ASSERT_NE(editor(), nullptr);
    QInputMethodEvent preedit(QStringLiteral("Tiê"), {});
    QApplication::sendEvent(editor(), &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("Tiếng Việt"));
    QApplication::sendEvent(editor(), &commit);
    press(Qt::Key_Return);
    ASSERT_EQ(h.document->annotations().size(), 1);
    EXPECT_EQ(h.document->annotations().first().text, QStringLiteral("Tiếng Việt"));
}

TEST_F(CanvasViewTextTest, EditingAnExistingTextAndClearingItRemovesIt)
{
    Annotation text = RenderFixtures::annotation(AnnotationKind::text, QRectF(50, 50, 120, 40));
    text.text = "Draft";
    h.document->add(text);
    h.model->setSelection({ text.id });
    h.key(Qt::Key_Return);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->toPlainText(), "Draft");
    EXPECT_EQ(h.canvas->editingID(), text.id);
    press(Qt::Key_Backspace); // the whole text starts selected
    press(Qt::Key_Escape);
    EXPECT_TRUE(h.document->annotations().isEmpty());
    EXPECT_EQ(h.document->undoStack().size(), 2);
    h.document->undo();
    EXPECT_EQ(h.document->annotations().first().text, "Draft");
}

TEST_F(CanvasViewTextTest, PressingElsewhereEndsTheEdit)
{
    startNewText();
    type("Note");
    h.model->setTool(EditorTool::select);
    h.click(h.view(QPointF(350, 250)));
    EXPECT_EQ(editor(), nullptr);
    ASSERT_EQ(h.document->annotations().size(), 1);
    EXPECT_EQ(h.document->annotations().first().text, "Note");
    EXPECT_EQ(h.document->undoStack().size(), 1);
}

TEST_F(CanvasViewTextTest, EditorFollowsTheZoom)
{
    startNewText();
    type("Zoom");
    const QRect before = editor()->geometry();
    h.canvas->setZoom(2, h.view(QPointF(100, 100)));
    const QRect after = editor()->geometry();
    EXPECT_NEAR(after.width(), before.width() * 2, 8);
}

// A pasted run of 100,000 characters with no space (a key, a blob) costs the interface thread
// little, from the paste through the commit to the repaints after it: measured as that thread's
// CPU time, which a loaded machine does not inflate. Once, Qt's word wrapping measured the run
// from each line's start and every repaint laid it out again: seconds of a frozen editor.
TEST_F(CanvasViewTextTest, AHugeWordPastedIsCheapOnTheInterfaceThread)
{
    const auto threadCpuMs = [] {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
    };
    QString blob;
    blob.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        blob.append(QChar(u'A' + i % 26 + (i % 3 == 0 ? 32 : 0)));
    QGuiApplication::clipboard()->setText(blob);
    startNewText();
    ASSERT_NE(editor(), nullptr);
    h.grab();

    const double started = threadCpuMs();
    press(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(editor()->toPlainText().size(), blob.size());
    h.grab();
    press(Qt::Key_Return);
    for (int frame = 0; frame < 3; ++frame)
        h.grab();
    const double spent = threadCpuMs() - started;

    ASSERT_EQ(h.document->annotations().size(), 1);
    const Annotation made = h.document->annotations().first();
    EXPECT_EQ(made.text, blob);
    // Wrapped into a box no wider than the widest a text grows, and tall enough for every line.
    EXPECT_LE(made.rect.width(), 42 * made.fontSize);
    EXPECT_GT(made.rect.height(), made.fontSize * double(blob.size()) / 80);
    EXPECT_LT(spent, 800) << "ms of the interface thread's CPU";
}

namespace {

// The canvas below a bar of its window, as in the editor: a widget painted into its window's
// buffer is shifted there by its place in the window, and a drawing that used that shifted
// position as its own drew a copy of the box's shadow that far below it.
class CanvasBelowABarTest : public ::testing::Test {
protected:
    static constexpr int bar = 110;
    static inline const QColor shotColor { 0x4A, 0x90, 0x70 };
    CanvasHarness h { RenderFixtures::filled(1200, 800, shotColor), QSize(800, 600) };

    void SetUp() override
    {
        h.window->resize(800, 600 + bar);
        h.canvas->move(0, bar);
        QApplication::processEvents();
    }
    void type(const QString& text)
    {
        for (const QChar c : text) {
            QKeyEvent event(QEvent::KeyPress, 0, {}, QString(c));
            QApplication::sendEvent(h.canvas->textEditor(), &event);
            QApplication::processEvents();
        }
    }
    // The pixels of the window within `area` (view points) that are not the shot's colour: the
    // window's buffer as the screen shows it.
    int foreignPixels(const QRectF& area)
    {
        const QImage shown = h.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRectF inside
            = area.intersected(h.canvas->imageRectInView().adjusted(2, 2, -2, -2)).translated(0, bar);
        int foreign = 0;
        for (int y = int(inside.top()); y < int(inside.bottom()); ++y) {
            for (int x = int(inside.left()); x < int(inside.right()); ++x) {
                const QColor c = shown.pixelColor(x, y);
                if (std::abs(c.red() - shotColor.red()) > 2 || std::abs(c.green() - shotColor.green()) > 2
                    || std::abs(c.blue() - shotColor.blue()) > 2)
                    ++foreign;
            }
        }
        return foreign;
    }
    QRectF boxInView() const
    {
        const QRectF r = h.document->annotations().first().rect.normalized();
        return QRectF(h.view(r.topLeft()), h.view(r.bottomRight()));
    }
};

} // namespace

TEST_F(CanvasBelowABarTest, TypingDrawsNothingBelowTheBox)
{
    struct Row {
        const char* name;
        double zoom;
        bool bubble;
    };
    const Row rows[] = {
        { "callout at 70 %", 0.7, true },
        { "callout at 50 %", 0.5, true },
        { "callout at 100 %", 1.0, true },
        // A plain text's shadow comes from its letters, which the field draws while it is typed:
        // nothing of it may show below either.
        { "plain text at 200 %", 2.0, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        h.document->setAnnotationsLive({});
        h.model->setSelection({});
        h.model->setTool(EditorTool::text);
        h.model->setStyleFlag(
            StyleField::fill, row.bubble, [](ToolStyle& s, bool on) { s.fill = on ? 1 : 0; });
        h.zoomTo(row.zoom);
        h.click(h.view(QPointF(500, 400 - 100 / row.zoom)));
        ASSERT_NE(h.canvas->textEditor(), nullptr);
        type("Ghost check");
        const QRectF box = boxInView();
        // Past the reach of the box's own shadow, as far down as a window's bars are tall.
        EXPECT_EQ(
            foreignPixels(QRectF(box.left() - 10, box.bottom() + 20 * row.zoom + 4, box.width() + 20, 220)),
            0);
        if (row.bubble) { // and that shadow is where it belongs, just under the box
            EXPECT_GT(foreignPixels(QRectF(box.left() + 10, box.bottom() + 1, box.width() - 20, 2)), 0);
        }
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, {});
        QApplication::sendEvent(h.canvas->textEditor(), &escape);
    }
}

// A moved annotation is drawn from a picture of it laid down pixel for pixel: the same shift
// would have put that picture, shadow and all, a bar's height below the pointer.
TEST_F(CanvasBelowABarTest, AMovedCalloutIsDrawnWhereItIs)
{
    h.zoomTo(0.7);
    h.model->setTool(EditorTool::text);
    h.click(h.view(QPointF(500, 250)));
    type("Moved");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, {});
    QApplication::sendEvent(h.canvas->textEditor(), &enter);
    ASSERT_EQ(h.canvas->textEditor(), nullptr);
    h.model->setTool(EditorTool::select);
    QApplication::processEvents();

    const QPointF from = boxInView().center();
    h.press(from);
    for (int i = 1; i <= 6; ++i) {
        h.move(from + QPointF(12 * i, 4 * i));
        QApplication::processEvents();
    }
    const QRectF box = boxInView();
    ASSERT_GT(box.center().x(), from.x() + 60);
    EXPECT_EQ(foreignPixels(QRectF(box.left() - 10, box.bottom() + 18, box.width() + 20, 220)), 0);
    EXPECT_GT(foreignPixels(box.adjusted(box.width() / 3, 2, -box.width() / 3, -2)), 0);
    h.release(box.center());
}
