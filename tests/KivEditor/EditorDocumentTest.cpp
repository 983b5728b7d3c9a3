/*
 * Exercises the editing core of EditorDocument: undo history, change announcements, live edits,
 * counter numbering and pasted images. The fixture holds one document driven by a manual clock, so
 * time passes only when a test advances it. Two counters track the onChange callback and the
 * posted notification separately. Tests that need a special starting state or canvas size build
 * their own document on the same clock. Most checks compare the undo stack size or the annotation
 * list before and after an edit.
 */
#include "KivEditor/EditorDocument.h"

#include "ManualClock.h"
#include "Platform/NotificationCenter.h"
#include "tests/KivEditor/support/EditorFixtures.h"

#include <gtest/gtest.h>

using namespace EditorFixtures;

namespace {

Annotation counter(int number)
{
    Annotation a(AnnotationKind::counter);
    a.number = number;
    a.rect = QRectF(0, 0, 20, 20);
    return a;
}

// Keeps list order and skips other kinds, so one comparison checks both the sequence of the
// counters and their numbers.
QList<int> counterNumbers(const EditorDocument& document)
{
    QList<int> numbers;
    for (const Annotation& a : document.annotations()) {
        if (a.kind == AnnotationKind::counter)
            numbers.append(a.number);
    }
    return numbers;
}

class EditorDocumentTest : public ::testing::Test {
protected:
    ManualClock clock;
    // Must stay below the clock: members are destroyed in reverse order, so the document goes
    // before the clock it was given.
    EditorDocumentPtr document = makeDocument(100, 80, 1, &clock);
    int changes = 0;
    int posts = 0;
    QObject context;

    void SetUp() override
    {
        document->onChange = [this] { ++changes; };
        NotificationCenter::defaultCenter().observe(
            EditorDocument::didChangeNotification, &context, [this](const QVariant& object) {
                // The document pointer is read at each post, so the count follows the fixture when
                // a test swaps in a new document, and posts from other documents are ignored. The
                // onChange callback, in contrast, stays with the old document.
                if (object.value<QObject*>() == document.get())
                    ++posts;
            });
    }

    // Moves the first annotation by one pixel under a key.
    void nudge(const std::optional<QString>& key)
    {
        // Edits a copy and hands it back. The one pixel matters: an update equal to the stored
        // annotation is ignored and would record nothing.
        Annotation a = document->annotations().first();
        a.move(1, 0);
        document->updateAnnotation(a, key);
    }
};

} // namespace

TEST_F(EditorDocumentTest, CoalescingByKeyAndTime)
{
    struct Step {
        std::optional<QString> key;
        double after; // seconds since the previous step
    };
    struct Row {
        const char* name;
        QList<Step> steps;
        qsizetype undoSteps;
    };
    const QString n = QStringLiteral("nudge"), o = QStringLiteral("opacity");
    // Merging needs the same key and a short gap since the previous edit, not since the start of
    // the run. The long run spans 4 × 0.7 = 2.8 s and is still one step, while a single gap of 0.9
    // s splits.
    const Row rows[] = {
        { "three nudges 0.5 s apart are one step", { { n, 0 }, { n, 0.5 }, { n, 0.5 } }, 1 },
        { "a nudge 0.9 s later starts a new step", { { n, 0 }, { n, 0.5 }, { n, 0.9 } }, 2 },
        { "a long run stays one step while each gap is short",
            { { n, 0 }, { n, 0.7 }, { n, 0.7 }, { n, 0.7 }, { n, 0.7 } }, 1 },
        { "alternating keys are separate", { { n, 0 }, { o, 0.1 }, { n, 0.1 } }, 3 },
        { "an edit without key breaks the merge", { { n, 0 }, { std::nullopt, 0.1 }, { n, 0.1 } }, 3 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        document = makeDocument(100, 80, 1, &clock);
        Annotation a(AnnotationKind::rect);
        document->add(a);
        // Adding the rectangle is itself an undo step, so only growth beyond this size belongs to
        // the row.
        const qsizetype base = document->undoStack().size();
        for (const Step& step : row.steps) {
            clock.advance(step.after);
            nudge(step.key);
        }
        EXPECT_EQ(document->undoStack().size() - base, row.undoSteps);
    }
}

TEST_F(EditorDocumentTest, UndoReturnsBeforeTheRunAndClearsTheKey)
{
    Annotation a(AnnotationKind::rect);
    document->add(a);
    const auto start = document->annotations();
    nudge(QStringLiteral("nudge"));
    clock.advance(0.3);
    nudge(QStringLiteral("nudge"));
    document->undo();
    EXPECT_EQ(document->annotations(), start);
    EXPECT_TRUE(document->canRedo());
    nudge(QStringLiteral("nudge")); // same key right after the undo: a step of its own
    // The two steps are the add and the new nudge; the undone run has moved off the stack, and the
    // nudge discards its redo entry.
    EXPECT_EQ(document->undoStack().size(), 2);
    EXPECT_FALSE(document->canRedo());
}

TEST_F(EditorDocumentTest, NotificationCounts)
{
    document->add(Annotation(AnnotationKind::rect));
    EXPECT_EQ(changes, 2); // apply and commit
    EXPECT_EQ(posts, 2);
    nudge(QStringLiteral("nudge"));
    clock.advance(0.1);
    changes = posts = 0;
    nudge(QStringLiteral("nudge")); // merged: only the apply announces
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(posts, 1);
    changes = posts = 0;
    document->updateAnnotation(document->annotations().first()); // equal: nothing at all
    document->deleteAnnotations({ QUuid::createUuid() });
    document->deleteAnnotations({});
    document->undo();
    document->redo();
    // The two announcements are left for undo and redo, so the equal update, the unknown id and
    // the empty list must all stay silent.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(posts, 2);
    const int version = document->version();
    document->updateAnnotation(document->annotations().first());
    EXPECT_EQ(document->version(), version);
}

TEST_F(EditorDocumentTest, DirtyFlagAndLiveChanges)
{
    int live = 0;
    document->onLiveChange = [&] { ++live; };
    const auto before = document->currentState();
    auto moved = before;
    moved.annotations.append(Annotation(AnnotationKind::line));
    // A live apply reaches onLiveChange but neither marks the document dirty nor records history.
    document->applyLive(moved);
    EXPECT_FALSE(document->isDirty());
    EXPECT_EQ(live, 1);
    EXPECT_EQ(document->undoStack().size(), 0);
    document->setAnnotationsLive(moved.annotations);
    EXPECT_TRUE(document->isDirty());
    // The live changes are already in the document, so the commit is given the state from before
    // them; that is what undo has to return to.
    document->commit(before);
    EXPECT_EQ(document->undoStack().size(), 1);
    document->markClean();
    document->undo();
    document->redo();
    EXPECT_TRUE(document->isDirty()); // back at the saved state, still dirty
}

TEST_F(EditorDocumentTest, HistoryCapsByCountAndMemory)
{
    document->add(Annotation(AnnotationKind::rect));
    for (int i = 0; i < 205; ++i)
        nudge(std::nullopt);
    // One add and 205 unkeyed nudges make 206 edits, of which 200 steps remain.
    EXPECT_EQ(document->undoStack().size(), 200);

    // Every base replacement adds one distinct 400 × 400 image (640,000 bytes).
    auto images = makeDocument(400, 400, 1, &clock);
    images->historyByteLimit = 640000LL * 7;
    for (int i = 0; i < 12; ++i) {
        images->edit([&](EditorDocument::State& s) { s.base = solidImage(400, 400, QColor(i, 0, 0)); });
        EXPECT_LE(images->imageMemory(), std::max<qint64>(images->historyByteLimit, 640000LL * 6));
    }
    // Six undo states plus the current base hold seven distinct images, exactly the limit of 7 ×
    // 640,000 bytes.
    EXPECT_EQ(images->undoStack().size(), 6);

    // Five States or fewer are never dropped for memory.
    auto few = makeDocument(400, 400, 1, &clock);
    // One byte is less than any image here, so only the minimum number of kept states can save the
    // history.
    few->historyByteLimit = 1;
    for (int i = 0; i < 5; ++i)
        few->edit([&](EditorDocument::State& s) { s.base = solidImage(400, 400, QColor(0, i, 0)); });
    EXPECT_EQ(few->undoStack().size(), 5);
    // Shared images count once: many States on one base stay under a limit of two images.
    auto shared = makeDocument(400, 400, 1, &clock);
    shared->historyByteLimit = 640000LL * 2;
    shared->add(Annotation(AnnotationKind::rect));
    for (int i = 0; i < 20; ++i) {
        Annotation a = shared->annotations().first();
        a.move(1, 0);
        shared->updateAnnotation(a);
    }
    // One add plus 20 updates. Counted per state, 21 bases would come to 13,440,000 bytes against
    // a limit of 1,280,000, and steps would be dropped.
    EXPECT_EQ(shared->undoStack().size(), 21);
}

TEST_F(EditorDocumentTest, CounterNumbering)
{
    struct Row {
        const char* name;
        QList<int> numbers;
        QList<int> expected;
    };
    const Row rows[] = {
        { "consecutive from the first", { 5, 9, 2 }, { 5, 6, 7 } },
        { "capped at 99", { 98, 1, 1 }, { 98, 99, 99 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QList<Annotation> list;
        for (int number : row.numbers)
            list.append(counter(number));
        // A non-counter between the counters shows that renumbering steps over it without using up
        // a number.
        list.insert(1, Annotation(AnnotationKind::rect));
        auto doc = EditorDocument::create(makeShot(50, 50), list, {}, clock);
        int calls = 0;
        doc->onChange = [&] { ++calls; };
        doc->renumberCounters();
        EXPECT_EQ(counterNumbers(*doc), row.expected);
        EXPECT_EQ(calls, 1);
        // Renumbering announces a change but leaves no undo step.
        EXPECT_FALSE(doc->canUndo());
        doc->renumberCounters();
        EXPECT_EQ(calls, 1); // nothing changed the second time
    }
    EXPECT_EQ(document->nextCounterNumber(), 1);
    auto doc = EditorDocument::create(makeShot(50, 50), { counter(40), counter(99) }, {}, clock);
    // 99 + 1 would pass the cap, so the next number stays at 99.
    EXPECT_EQ(doc->nextCounterNumber(), 99);
    auto last = EditorDocument::create(makeShot(50, 50), { counter(40), counter(3) }, {}, clock);
    EXPECT_EQ(last->nextCounterNumber(), 4); // the last counter decides, not the largest
}

TEST_F(EditorDocumentTest, MoveCounterAndArrange)
{
    QList<Annotation> list { counter(3), Annotation(AnnotationKind::rect), counter(4), counter(5) };
    auto doc = EditorDocument::create(makeShot(50, 50), list, {}, clock);
    const QUuid last = list[3].id;
    // The counters hold slots 0, 2 and 3 with numbers from 3 to 5. The target number picks a slot
    // among them, and numbering then restarts from 3.
    doc->moveCounter(last, 1); // below start: first place, number start
    EXPECT_EQ(doc->annotations()[0].id, last);
    EXPECT_EQ(counterNumbers(*doc), (QList<int> { 3, 4, 5 }));
    EXPECT_EQ(doc->annotations()[1].kind, AnnotationKind::rect); // others keep their places
    doc->moveCounter(last, 50); // beyond the end
    EXPECT_EQ(doc->annotations()[3].id, last);
    EXPECT_EQ(doc->annotations()[3].number, 5);

    QList<Annotation> five;
    for (int i = 0; i < 5; ++i)
        five.append(Annotation(AnnotationKind::rect));
    auto arranged = EditorDocument::create(makeShot(50, 50), five, {}, clock);
    // True moves the chosen annotations to the end of the list and keeps their relative order: 0 1
    // 2 3 4 becomes 0 2 4 1 3. False moves them to the start.
    arranged->arrange({ five[1].id, five[3].id }, true);
    EXPECT_EQ(arranged->annotations()[3].id, five[1].id);
    EXPECT_EQ(arranged->annotations()[4].id, five[3].id);
    arranged->arrange({ five[3].id }, false);
    EXPECT_EQ(arranged->annotations()[0].id, five[3].id);
}

TEST_F(EditorDocumentTest, DeletingAnImageAnnotationDropsItsImage)
{
    const QUuid first = document->pasteImage(solidImage(10, 10));
    document->pasteImage(solidImage(10, 10));
    // Equal pixels are not merged: each paste gets its own image entry, so deleting one annotation
    // cannot take the other's image.
    ASSERT_EQ(document->images().size(), 2);
    const qsizetype steps = document->undoStack().size();
    document->deleteAnnotations({ QUuid::createUuid() });
    EXPECT_EQ(document->undoStack().size(), steps);
    document->deleteAnnotations({ first });
    EXPECT_EQ(document->images().size(), 1);
    EXPECT_EQ(document->annotations().size(), 1);
    // The surviving image must be the one the remaining annotation refers to; the sizes alone
    // would not reveal that the wrong entry was removed.
    EXPECT_EQ(document->images().keys().first(), *document->annotations().first().imageID);
}
