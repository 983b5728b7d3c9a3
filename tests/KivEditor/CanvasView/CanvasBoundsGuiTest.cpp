// The editor never makes a document it could not open again: a pen stroke at its point bound goes
// on as a new stroke, a full document takes no new drawing, typing stops at the bounds on text,
// and every refusal says why in a toast.
#include "KivEditor/CanvasView/CanvasView.h"

#include "KivKit/Kiv.h"
#include "tests/KivEditor/support/CanvasHarness.h"
#include "tests/KivEditor/support/RenderFixtures.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace CanvasBoundsGuiTestLocal {

// Catches the application's toasts in a list for each test. The handler is shared by the whole
// process and the replacement captures this fixture, so it must be put back before the fixture
// goes away.
class CanvasBoundsTest : public ::testing::Test {
protected:
    CanvasHarness h { RenderFixtures::screen(400, 300), QSize(800, 600) };
    QStringList toasts;
    // Initialized during construction, which comes before SetUp, so it holds the handler that was
    // there before the replacement.
    decltype(Kiv::shared().toast) previousToast = Kiv::shared().toast;

    void SetUp() override
    {
        Kiv::shared().toast = [this](const QString& title, std::optional<QString> subtitle, KivMood) {
            toasts << title + QStringLiteral(" — ") + subtitle.value_or(QString());
        };
    }
    void TearDown() override { Kiv::shared().toast = previousToast; }

    // Pen strokes that hold `points` points in all.
    static QList<Annotation> strokesHolding(qsizetype points)
    {
        QList<Annotation> list;
        while (points > 0) {
            Annotation a(AnnotationKind::pen);
            // Points are dealt out in strokes of the largest allowed size and the last stroke
            // takes the remainder, so the fill breaks only the bound a test is after. Zero points
            // give an empty list.
            const qsizetype count = std::min(points, DocumentBounds::maxStrokePoints);
            for (qsizetype i = 0; i < count; ++i)
                a.points.append(QPointF(double(i % 300), double(list.size() % 200)));
            points -= count;
            list.append(a);
        }
        return list;
    }
    static qsizetype pointsOf(const QList<Annotation>& list)
    {
        return DocumentBounds::Measure::of(list).points;
    }
    // A pen drag of `moves` moves, back and forth between two points 10 px apart.
    void scribble(int moves)
    {
        h.model->setTool(EditorTool::pen);
        // Moves alternate between the two points so that each one is a real change of position.
        // Odd moves end at b and even ones at a, and the release repeats the last position, so it
        // adds no point of its own.
        const QPointF a = h.view(QPointF(100, 100)), b = h.view(QPointF(110, 100));
        h.press(a);
        for (int i = 1; i <= moves; ++i)
            h.move(i % 2 ? b : a);
        h.release(moves % 2 ? b : a);
    }
    // Null when no text is being edited, so tests check it before typing.
    QPlainTextEdit* editor() const { return qobject_cast<QPlainTextEdit*>(h.canvas->textEditor()); }
};

} // namespace CanvasBoundsGuiTestLocal

using namespace CanvasBoundsGuiTestLocal;

TEST_F(CanvasBoundsTest, AStrokeAtItsBoundGoesOnAsANewStroke)
{
    const int moves = int(DocumentBounds::maxStrokePoints) + 40;
    scribble(moves);
    const QList<Annotation> made = h.document->annotations();
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(made[0].points.size(), DocumentBounds::maxStrokePoints);
    // The second goes on from where the first ended: nothing drawn is lost.
    ASSERT_FALSE(made[1].points.isEmpty());
    EXPECT_EQ(made[1].points.first(), made[0].points.last());
    // The press gives one point, each move gives one, and the point where the strokes join is held
    // twice: moves + 2. With 40 moves past the bound, the second stroke holds 42 points.
    EXPECT_EQ(pointsOf(made), moves + 2);
    // Going on in a new stroke is not a refusal, so nothing is announced.
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join('|').toStdString();
}

TEST_F(CanvasBoundsTest, AFullDocumentTakesNoNewDrawingAndSaysSo)
{
    struct Row {
        const char* name;
        qsizetype held;
        // Points the new stroke may still hold.
        qsizetype room;
    };
    // With a single point left no stroke is started at all, so that row expects the same result as
    // a full document. With five left, the drag asks for more than 30 points and its stroke ends
    // at 5.
    const Row rows[] = {
        { "at the bound", DocumentBounds::maxPoints, 0 },
        { "one point short", DocumentBounds::maxPoints - 1, 0 },
        { "five points short", DocumentBounds::maxPoints - 5, 5 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        toasts.clear();
        h.document->setAnnotationsLive(strokesHolding(row.held));
        const qsizetype before = h.document->annotations().size();
        scribble(30);
        EXPECT_EQ(h.document->annotations().size(), before + (row.room > 0 ? 1 : 0));
        EXPECT_LE(pointsOf(h.document->annotations()), DocumentBounds::maxPoints);
        EXPECT_EQ(pointsOf(h.document->annotations()), row.held + row.room);
        // The whole drag gives one toast, however many of its moves come after the bound is
        // reached.
        ASSERT_EQ(toasts.size(), 1);
        EXPECT_EQ(toasts.first(),
            QStringLiteral("The document is full — A document holds at most 200,000 points of drawing."));
    }
}

TEST_F(CanvasBoundsTest, TypingStopsAtTheBoundsOnText)
{
    struct Row {
        const char* name;
        // Characters of another text in the document.
        qsizetype other;
        qsizetype room;
        const char* message;
    };
    // The second row leaves room for 12 characters in the document while the new text is far from
    // its own limit, so the two bounds are reached separately and each must give its own message.
    const Row rows[] = {
        { "one text", 0, DocumentBounds::maxTextLength, "A text holds at most 100,000 characters." },
        { "all texts", DocumentBounds::maxText - 12, 12,
            "A document holds at most 200,000 characters of text." },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        toasts.clear();
        QList<Annotation> list;
        if (row.other > 0) {
            Annotation other(AnnotationKind::text);
            // The filler must itself respect the limit on one text, so 199,988 characters are
            // split into 100,000 and 99,988.
            other.text = QString(std::min(row.other, DocumentBounds::maxTextLength), u'a');
            other.rect = QRectF(200, 200, 50, 20);
            list.append(other);
            if (row.other > DocumentBounds::maxTextLength) {
                // The second filler is made from the same object and needs an id of its own.
                other.id = QUuid::createUuid();
                other.text = QString(row.other - DocumentBounds::maxTextLength, u'b');
                list.append(other);
            }
        }
        h.document->setAnnotationsLive(list);
        h.model->setTool(EditorTool::text);
        // The click is away from the filler texts at (200, 200), so it opens a new text instead of
        // an existing one.
        h.click(h.view(QPointF(100, 100)));
        ASSERT_NE(editor(), nullptr);
        // A paste that would go past the bound keeps what fits, before and after the cursor alike.
        editor()->insertPlainText(QStringLiteral("xy"));
        editor()->moveCursor(QTextCursor::Start);
        // The repeated piece is 6 characters long, so this is always more than fits. With room for
        // 12, 102 repeats offer 612 characters and 10 are kept next to the "xy" already there. The
        // cut must fall on the pasted text, not on what stands after the cursor.
        editor()->insertPlainText(QStringLiteral("Lưu ý ").repeated(row.room / 6 + 100));
        // By now the text is full, so one more typed character must be refused too. The letter z
        // occurs nowhere else in the text, which makes it easy to look for.
        QKeyEvent typed(QEvent::KeyPress, 0, {}, QStringLiteral("z"));
        QApplication::sendEvent(editor(), &typed);
        // Escape ends the editing and keeps the text, which is then the last annotation in the
        // document.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, {});
        QApplication::sendEvent(editor(), &escape);
        const QList<Annotation> all = h.document->annotations();
        ASSERT_EQ(all.size(), list.size() + 1);
        const QString made = all.last().text;
        EXPECT_EQ(made.size(), row.room);
        EXPECT_TRUE(made.endsWith(QStringLiteral("xy")));
        EXPECT_FALSE(made.contains(u'z'));
        ASSERT_FALSE(toasts.isEmpty());
        EXPECT_EQ(toasts.first(), QStringLiteral("The document is full — ") + QString::fromUtf8(row.message));
    }
}

TEST_F(CanvasBoundsTest, EditsPastABoundAreRefusedAndUndoKeepsWorking)
{
    h.document->setAnnotationsLive(strokesHolding(DocumentBounds::maxPoints));
    // A refused edit must leave no undo step. Otherwise the undo further down would take back an
    // edit that never happened instead of the deletion.
    const qsizetype steps = h.document->undoStack().size();
    Annotation extra(AnnotationKind::pen);
    extra.points = { QPointF(1, 1), QPointF(2, 2) };
    h.document->add(extra);
    EXPECT_EQ(pointsOf(h.document->annotations()), DocumentBounds::maxPoints);
    EXPECT_EQ(h.document->undoStack().size(), steps);
    ASSERT_EQ(toasts.size(), 1);
    // Taking away is never refused, and undo brings back what the document held.
    h.document->deleteAnnotations({ h.document->annotations().first().id });
    EXPECT_LT(pointsOf(h.document->annotations()), DocumentBounds::maxPoints);
    // Undo takes the document from below the bound back to exactly the bound; that is allowed and
    // raises no second toast.
    h.document->undo();
    EXPECT_EQ(pointsOf(h.document->annotations()), DocumentBounds::maxPoints);
    EXPECT_EQ(toasts.size(), 1);
}
