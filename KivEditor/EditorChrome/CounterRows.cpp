/*
 * Turns the document's counters and the selection into the state of two steppers, and writes a
 * stepper's new number back to the document. The state is a snapshot, so it has to be gathered
 * again after each change.
 */
#include "KivEditor/EditorChrome/CounterRows.h"

#include "KivEditor/EditorModel.h"

#include <algorithm>

CounterRows CounterRows::gather(const EditorModel& model)
{
    CounterRows rows;
    for (const Annotation& a : model.document()->annotations()) {
        if (a.kind == AnnotationKind::counter)
            rows.counters << a;
    }
    const QList<Annotation> chosen = model.selectedAnnotations();
    if (chosen.size() == 1 && chosen.first().kind == AnnotationKind::counter)
        rows.selected = chosen.first();
    return rows;
}

int CounterRows::start() const
{
    return counters.isEmpty() ? 0 : counters.first().number;
}

CounterRows::Stepper CounterRows::startRow() const
{
    const int n = start();
    const bool any = !counters.isEmpty();
    return Stepper { n, any && n > 0, any && n < 99, any ? 1.0 : 0.5 };
}

std::optional<CounterRows::Stepper> CounterRows::stepRow() const
{
    if (!selected)
        return std::nullopt;
    const int s = start();
    const int count = int(counters.size());
    // Three counters starting at 5 hold the places 5 to 7: the one at 5 can only go up, the one at
    // 7 only down.
    const int last = std::max(s, s + count - 1);
    const int n = selected->number;
    return Stepper { n, n > s && count >= 2, n < last && count >= 2, count < 2 ? 0.5 : 1.0 };
}

void CounterRows::setCounterStart(EditorModel& model, const QList<Annotation>& counters, int number)
{
    if (counters.isEmpty())
        return;
    // A changed copy goes back to the document; renumbering comes after it because the others
    // follow the first counter's number.
    Annotation first = counters.first();
    first.number = number;
    model.document()->updateAnnotation(first, QStringLiteral("counterStart"));
    model.document()->renumberCounters();
}

void CounterRows::moveSelected(EditorModel& model, const Annotation& selected, int number)
{
    model.document()->moveCounter(selected.id, number);
}
