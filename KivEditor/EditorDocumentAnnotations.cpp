// Annotation-list edits of the document and the numbering of step counters.
#include "KivEditor/EditorDocument.h"

#include <algorithm>

namespace EditorDocumentAnnotationsLocal {
// Bounds both renumbering and the next number offered, so counters past it share the same number:
// four counters starting at 98 read 98, 99, 99, 99.
constexpr int maxCounterNumber = 99;
} // namespace EditorDocumentAnnotationsLocal

using namespace EditorDocumentAnnotationsLocal;

// List order is counting order, and the first counter in the list sets the start whatever its
// number is. Counters numbered 3, 7, 4 become 3, 4, 5; other kinds of annotation are skipped and
// take no number.
bool EditorDocument::renumberList(QList<Annotation>& annotations)
{
    std::optional<int> start;
    int position = 0;
    bool changed = false;
    for (Annotation& a : annotations) {
        if (a.kind != AnnotationKind::counter)
            continue;
        if (!start)
            start = a.number;
        // Added in 64 bits, so a start near the largest int is capped instead of overflowing.
        const int number = static_cast<int>(std::min<qint64>(qint64(*start) + position, maxCounterNumber));
        if (a.number != number) {
            a.number = number;
            changed = true;
        }
        ++position;
    }
    return changed;
}

// Bypasses edit(), so no undo step is recorded. The version is raised and onChange called only
// when a number really changed.
void EditorDocument::renumberCounters()
{
    QList<Annotation> annotations = annotationList;
    if (!renumberList(annotations))
        return;
    annotationList = annotations;
    ++versionCount;
    if (onChange)
        onChange();
}

// A new counter's number is replaced by the one after its predecessors; only the very first
// counter keeps the number it came with.
void EditorDocument::add(const Annotation& annotation)
{
    edit([&](State& s) {
        s.annotations.append(annotation);
        if (annotation.kind == AnnotationKind::counter)
            renumberList(s.annotations);
    });
}

void EditorDocument::deleteAnnotations(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    edit([&](State& s) {
        s.annotations.removeIf([&](const Annotation& a) { return ids.contains(a.id); });
        // Pasted images that no remaining annotation refers to leave the new State. One used by
        // two annotations stays until both are gone, and the previous State keeps its own table
        // for undo.
        QSet<QUuid> referenced;
        for (const Annotation& a : s.annotations) {
            if (a.imageID)
                referenced.insert(*a.imageID);
        }
        s.images.removeIf(
            [&](const QHash<QUuid, QImage>::iterator& it) { return !referenced.contains(it.key()); });
        renumberList(s.annotations);
    });
}

void EditorDocument::updateAnnotation(const Annotation& annotation, const std::optional<QString>& coalesceKey)
{
    // An unknown id leaves the copy equal to the current State, so edit() records nothing.
    // Counters are not renumbered here.
    edit(
        [&](State& s) {
            for (Annotation& a : s.annotations) {
                if (a.id == annotation.id) {
                    a = annotation;
                    return;
                }
            }
        },
        coalesceKey);
}

// Moves the chosen annotations to the very top or bottom, not by one step; both groups keep their
// inner order.
void EditorDocument::arrange(const QSet<QUuid>& ids, bool forward)
{
    edit([&](State& s) {
        QList<Annotation> moved;
        QList<Annotation> others;
        for (const Annotation& a : std::as_const(s.annotations))
            (ids.contains(a.id) ? moved : others).append(a);
        if (moved.isEmpty())
            return;
        s.annotations = forward ? others + moved : moved + others;
        renumberList(s.annotations);
    });
}

// `target` is the number the counter should get. Counters trade places only among the list slots
// that counters already hold, so other annotations keep their stacking. With A1 B2 C3 D4, moving D
// to 2 gives index 1 and the order A, D, B, C, numbered 1 to 4.
void EditorDocument::moveCounter(const QUuid& counterID, int target)
{
    edit(
        [&](State& s) {
            QList<qsizetype> positions;
            QList<Annotation> counters;
            for (qsizetype i = 0; i < s.annotations.size(); ++i) {
                if (s.annotations[i].kind == AnnotationKind::counter) {
                    positions.append(i);
                    counters.append(s.annotations[i]);
                }
            }
            if (counters.isEmpty())
                return;
            const int start = counters.first().number;
            const auto found = std::find_if(
                counters.begin(), counters.end(), [&](const Annotation& a) { return a.id == counterID; });
            if (found == counters.end())
                return;
            // Copied first, because erasing invalidates the iterator.
            const Annotation counter = *found;
            counters.erase(found);
            const qint64 index = std::clamp<qint64>(qint64(target) - start, 0, counters.size());
            counters.insert(static_cast<qsizetype>(index), counter);
            // Must come before renumberList, which starts from the first counter: if A1 moved to
            // the end, counting would otherwise begin at B's 2.
            counters.first().number = start;
            for (qsizetype k = 0; k < positions.size(); ++k)
                s.annotations[positions[k]] = counters[k];
            renumberList(s.annotations);
        },
        QStringLiteral("counterStep"));
}

int EditorDocument::nextCounterNumber() const
{
    for (auto it = annotationList.crbegin(); it != annotationList.crend(); ++it) {
        if (it->kind == AnnotationKind::counter)
            return static_cast<int>(std::min<qint64>(qint64(it->number) + 1, maxCounterNumber));
    }
    return 1;
}
