/*
 * Puts one document through a seeded mix of random edits, keeping a fingerprint of its state for
 * each undo depth. The list of marks runs in step with the undo stack: marks[i] is the document
 * with i steps applied, and marks[0] is the untouched one. At the end the test undoes step by
 * step, comparing at each depth, then redoes everything and compares the final state.
 */
#include "KivEditor/EditorDocument.h"

#include "ManualClock.h"
#include "tests/KivEditor/support/EditorFixtures.h"

#include <gtest/gtest.h>

#include <random>

using namespace EditorFixtures;

namespace {

// What undo must give back exactly: the very same image objects and equal annotations.
struct Mark {
    qint64 baseKey;
    QList<Annotation> annotations;
    QList<QUuid> imageIDs;
    QList<qint64> imageKeys;
    std::optional<qint64> decorationKey;
};

Mark markOf(const EditorDocument& doc)
{
    // A cache key names the pixel data itself, so a copy with equal pixels but its own data would
    // not match.
    Mark mark { doc.base().cacheKey(), doc.annotations(), {}, {}, std::nullopt };
    mark.imageIDs = doc.images().keys();
    // Sorted so that the order keys() returns cannot matter, and so that imageKeys[i] belongs to
    // imageIDs[i].
    std::sort(mark.imageIDs.begin(), mark.imageIDs.end());
    for (const QUuid& id : mark.imageIDs)
        mark.imageKeys.append(doc.images().value(id).cacheKey());
    if (doc.storedDecoration())
        mark.decorationKey = doc.storedDecoration()->decorated.cacheKey();
    return mark;
}

void expectMark(const EditorDocument& doc, const Mark& mark)
{
    const Mark now = markOf(doc);
    EXPECT_EQ(now.baseKey, mark.baseKey);
    EXPECT_EQ(now.annotations, mark.annotations);
    EXPECT_EQ(now.imageIDs, mark.imageIDs);
    EXPECT_EQ(now.imageKeys, mark.imageKeys);
    EXPECT_EQ(now.decorationKey, mark.decorationKey);
}

} // namespace

// Hundreds of mixed edits, drags and image operations, then all the way back and forth again.
TEST(EditorDocumentUndo, SeededRunUndoesExactly)
{
    std::mt19937 random(20240501);
    ManualClock clock;
    auto doc = makeDocument(120, 90, 2, &clock);
    std::vector<Mark> marks { markOf(*doc) };
    const auto kinds = allCases<AnnotationKind>();
    int edits = 0;
    // Each mark pairs with one undo step, so the run ends before the stack grows past 199; dropped
    // old steps would break the pairing.
    while (edits < 400 && doc->undoStack().size() < 199) {
        const qsizetype depth = doc->undoStack().size();
        const QSizeF area = doc->pixelSize();
        const bool any = !doc->annotations().isEmpty();
        const QUuid someID = any ? doc->annotations()[random() % doc->annotations().size()].id : QUuid();
        switch (random() % 17) {
        case 0:
        case 1:
            doc->add(randomAnnotation(random, kinds[random() % kinds.size()], area));
            break;
        case 2:
            if (any)
                doc->deleteAnnotations({ someID });
            break;
        case 3: // keyed nudges, often merged into the step before
        case 13:
        case 14:
            if (any) {
                Annotation a = doc->annotations().first();
                a.move(1, 1);
                // One nudge in three comes after a gap of 1.0 and the rest after 0.2, which lets
                // the run meet both separate and merged steps.
                clock.advance(random() % 3 == 0 ? 1.0 : 0.2);
                doc->updateAnnotation(a, QStringLiteral("nudge"));
            }
            break;
        case 4: { // a drag: live moves, then one commit at release
            if (!any)
                break;
            // Taken before the live moves, because commit needs the state the drag began from. The
            // five moves add up to (10, -5) and should undo as one step.
            const auto start = doc->currentState();
            QList<Annotation> live = doc->annotations();
            for (int step = 0; step < 5; ++step) {
                live.last().move(2, -1);
                doc->setAnnotationsLive(live);
            }
            doc->commit(start);
            break;
        }
        case 5:
            doc->crop(QRectF(random() % 10, random() % 10, area.width() - 5, area.height() - 5));
            break;
        case 6:
            doc->rotate90(random() % 2);
            break;
        case 7:
            // Repeated growth by 1.2 would soon make huge images. The last resize allowed starts
            // below 400 and so ends below 480.
            if (area.width() < 400)
                doc->resizeImage(area.width() * 1.2, area.height() * 0.9);
            break;
        case 8:
            if (area.width() < 400)
                doc->expandCanvas(random() % 8, random() % 8, random() % 8, random() % 8);
            break;
        case 9:
            doc->pasteImage(solidImage(10 + random() % 30, 10 + random() % 30));
            break;
        case 10:
            if (any)
                doc->arrange({ someID }, random() % 2);
            break;
        case 11: {
            Annotation a = randomAnnotation(random, AnnotationKind::counter, area);
            doc->addGrowingCanvas(a, area.width() < 400);
            break;
        }
        case 12:
            doc->addRedactions({ QRectF(1, 1, 5, 5) }, RedactStyle::pixelate);
            break;
        // Draws 15 and 16 land here. The mark is popped together with the step, so the bookkeeping
        // below the switch must be skipped.
        default:
            // Undo inside the run: the redo branch is thrown away by the next edit.
            if (doc->canUndo()) {
                doc->undo();
                marks.pop_back();
            }
            ++edits;
            continue;
        }
        ++edits;
        // A deeper stack means a new step and a new mark. At an unchanged depth of 5, marks[5] is
        // taken afresh, which is harmless if the edit did nothing. At depth 0 the first mark stays
        // as it was.
        if (doc->undoStack().size() > depth)
            marks.push_back(markOf(*doc));
        else if (doc->undoStack().size() == depth && marks.size() > 1)
            marks.back() = markOf(*doc); // merged into the last step
    }
    ASSERT_GE(edits, 250);
    ASSERT_EQ(static_cast<size_t>(doc->undoStack().size()) + 1, marks.size());

    const Mark last = markOf(*doc);
    // The check comes before the undo: with three steps it compares marks[3], marks[2] and
    // marks[1], and the loop leaves marks[0] for the check after it.
    for (size_t i = marks.size() - 1; i > 0; --i) {
        SCOPED_TRACE(i);
        expectMark(*doc, marks[i]);
        doc->undo();
    }
    expectMark(*doc, marks.front());
    EXPECT_FALSE(doc->canUndo());
    while (doc->canRedo())
        doc->redo();
    expectMark(*doc, last);
}
