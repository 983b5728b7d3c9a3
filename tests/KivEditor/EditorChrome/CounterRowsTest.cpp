// The counter section's steppers: enabled states, the start number and moving one counter.
#include "KivEditor/EditorChrome/CounterRows.h"
#include "KivEditor/EditorModel.h"
#include "ManualClock.h"
#include "tests/KivEditor/support/EditorFixtures.h"

#include <gtest/gtest.h>

namespace {

// Drives the counter steppers against a real document and model, without widgets. Tests fill the
// document with counters, gather the rows from the model, check what the steppers would show, then
// apply a change and read the numbers back from the document. Rows are gathered again after each
// change, since the start number and the enabled states depend on the current counters and
// selection. A hand-driven clock decides whether two changes fall into one undo step.
class CounterRowsTest : public ::testing::Test {
protected:
    // Declared first because the document is given its address, and the model is in turn built
    // from the document. Members are initialised in this order and destroyed in reverse.
    ManualClock clock;
    EditorDocumentPtr document = EditorFixtures::makeDocument(400, 300, 2, &clock);
    EditorModel model { document };

    // Needs a non-empty list and an empty document, as the first annotation is taken to be the
    // first one added. Only the first number is put back; renumbering derives the rest from it, so
    // the list should be consecutive, such as 3, 4, 5.
    QList<QUuid> addCounters(QList<int> numbers)
    {
        QList<QUuid> ids;
        for (int n : numbers) {
            Annotation a(AnnotationKind::counter);
            a.rect = QRectF(10 * n, 10, 20, 20);
            a.number = n;
            document->add(a);
            ids << a.id;
        }
        // Adding renumbers from the first; put the wanted numbers back.
        Annotation first = document->annotations().first();
        first.number = numbers.first();
        document->updateAnnotation(first);
        document->renumberCounters();
        return ids;
    }
    QList<int> numbers() const
    {
        QList<int> out;
        for (const Annotation& a : document->annotations())
            out << a.number;
        return out;
    }
};

} // namespace

TEST_F(CounterRowsTest, NoCountersDisablesTheStartRow)
{
    const CounterRows rows = CounterRows::gather(model);
    const CounterRows::Stepper start = rows.startRow();
    EXPECT_EQ(start.number, 0);
    EXPECT_FALSE(start.minusEnabled);
    EXPECT_FALSE(start.plusEnabled);
    EXPECT_EQ(start.opacity, 0.5);
    EXPECT_FALSE(rows.stepRow());
    // Setting a start with no counters must not leave an empty undo step.
    CounterRows::setCounterStart(model, rows.counters, 5);
    EXPECT_FALSE(document->canUndo());
}

TEST_F(CounterRowsTest, StartMovesEveryCounterAndCapsAt99)
{
    addCounters({ 3, 4, 5 });
    EXPECT_EQ(numbers(), QList<int>({ 3, 4, 5 }));
    // Read after the counters are in place, so that the steps made by the setup are not counted.
    const int undoBefore = int(document->undoStack().size());
    CounterRows rows = CounterRows::gather(model);
    CounterRows::setCounterStart(model, rows.counters, rows.start() - 1);
    EXPECT_EQ(numbers(), QList<int>({ 2, 3, 4 }));
    // A second click within the merge window joins the same undo step.
    clock.advance(0.3);
    rows = CounterRows::gather(model);
    // The start is 2 by now, so this asks for 1.
    CounterRows::setCounterStart(model, rows.counters, rows.start() - 1);
    EXPECT_EQ(numbers(), QList<int>({ 1, 2, 3 }));
    EXPECT_EQ(document->undoStack().size(), undoBefore + 1);

    CounterRows::setCounterStart(model, CounterRows::gather(model).counters, 98);
    // The third counter would be 100 and is held at 99, so two counters may share a number at the
    // top.
    EXPECT_EQ(numbers(), QList<int>({ 98, 99, 99 }));
    const CounterRows::Stepper start = CounterRows::gather(model).startRow();
    EXPECT_EQ(start.number, 98);
    EXPECT_TRUE(start.minusEnabled);
    EXPECT_TRUE(start.plusEnabled);
    // The start runs from 0 to 99, and each end disables only the button that would leave the
    // range.
    CounterRows::setCounterStart(model, CounterRows::gather(model).counters, 99);
    EXPECT_FALSE(CounterRows::gather(model).startRow().plusEnabled);
    CounterRows::setCounterStart(model, CounterRows::gather(model).counters, 0);
    EXPECT_FALSE(CounterRows::gather(model).startRow().minusEnabled);
}

TEST_F(CounterRowsTest, StepRowLimitsAndMoves)
{
    const QList<QUuid> ids = addCounters({ 1, 2, 3 });
    struct Row {
        int index;
        bool minus, plus;
    };
    // Limits follow the place among the counters: the first cannot go down, the last cannot go up.
    for (const Row& row : { Row { 0, false, true }, Row { 1, true, true }, Row { 2, true, false } }) {
        SCOPED_TRACE(row.index);
        model.setSelection({ ids[row.index] });
        const auto step = CounterRows::gather(model).stepRow();
        ASSERT_TRUE(step);
        EXPECT_EQ(step->number, row.index + 1);
        EXPECT_EQ(step->minusEnabled, row.minus);
        EXPECT_EQ(step->plusEnabled, row.plus);
        EXPECT_EQ(step->opacity, 1);
    }
    // C takes B's number and place.
    model.setSelection({ ids[2] });
    const CounterRows rows = CounterRows::gather(model);
    // Asks for 3 - 1 = 2. The counter moves in the annotation list as well as in number, and the
    // one it displaces shifts to 3.
    CounterRows::moveSelected(model, *rows.selected, rows.stepRow()->number - 1);
    const QList<Annotation>& list = document->annotations();
    EXPECT_EQ(list[1].id, ids[2]);
    EXPECT_EQ(list[1].number, 2);
    EXPECT_EQ(list[2].id, ids[1]);
    EXPECT_EQ(list[2].number, 3);

    // Two selected: no step row.
    model.setSelection({ ids[0], ids[1] });
    EXPECT_FALSE(CounterRows::gather(model).stepRow());
}

TEST_F(CounterRowsTest, SingleCounterStepRowIsDimmed)
{
    const QList<QUuid> ids = addCounters({ 1 });
    model.setSelection({ ids[0] });
    const auto step = CounterRows::gather(model).stepRow();
    ASSERT_TRUE(step);
    EXPECT_FALSE(step->minusEnabled);
    EXPECT_FALSE(step->plusEnabled);
    // Dimmed because neither button works; a counter at one end of several keeps full opacity.
    EXPECT_EQ(step->opacity, 0.5);
}
