// Changing the list from the steps window: recording more, deleting a step and reordering by drag.
#include "KivPlus/Steps/StepsView.h"

#include "KivPlus/Steps/Step.h"
#include "KivPlus/Steps/StepRow.h"
#include "KivPlus/Steps/StepsRecorder.h"
#include "Platform/MainQueue.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPointer>

#include <algorithm>

void StepsView::recordMore()
{
    recorder.recordMore();
}

void StepsView::deleteStep(const QUuid& id)
{
    // A copy, because steps() gives a read-only reference to the recorder's own list. An unknown
    // id removes nothing.
    QList<Step*> steps = recorder.steps();
    steps.erase(
        std::remove_if(steps.begin(), steps.end(), [&](Step* step) { return step->id == id; }), steps.end());
    recorder.setSteps(steps);
    recorder.persistDraft();
}

// Splits the list into moved and remaining steps, both in their old order, and joins them again
// around the target. Positions outside the list match no step.
void StepsView::moveSteps(const QList<int>& positions, int destination)
{
    const QList<Step*> steps = recorder.steps();
    QList<Step*> moving;
    QList<Step*> staying;
    int before = 0;
    for (int i = 0; i < steps.size(); ++i) {
        if (positions.contains(i)) {
            moving << steps.at(i);
            if (i < destination)
                ++before;
        } else {
            staying << steps.at(i);
        }
    }
    if (moving.isEmpty())
        return;
    // The destination counts the moved steps too, so those before it are subtracted. Moving
    // position 0 to 2 in A B C leaves B C, gives 2 - 1 = 1, and results in B A C.
    const int at = std::clamp(destination - before, 0, static_cast<int>(staying.size()));
    QList<Step*> moved = staying.mid(0, at) + moving + staying.mid(at);
    // Dropping a row back in its own place changes nothing, so neither the list nor the draft is
    // touched.
    if (moved == steps)
        return;
    recorder.setSteps(moved);
    recorder.persistDraft();
}

// The upper half of a row means before it and the lower half after it; below the last middle the
// result is the row count. The index is counted before the move, as moveSteps expects.
int StepsView::dropIndex(const QPoint& point) const
{
    for (int i = 0; i < rowList.size(); ++i) {
        const QRect area(rowList.at(i)->mapTo(this, QPoint(0, 0)), rowList.at(i)->size());
        if (point.y() < area.center().y())
            return i;
    }
    return static_cast<int>(rowList.size());
}

void StepsView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(QLatin1String(StepRow::dragType)))
        event->acceptProposedAction();
}

void StepsView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(QLatin1String(StepRow::dragType)))
        event->acceptProposedAction();
}

void StepsView::dropEvent(QDropEvent* event)
{
    bool ok = false;
    // The payload is the dragged row's position as decimal text; missing or unreadable data clears
    // ok and the drop is ignored.
    const int from = event->mimeData()->data(QLatin1String(StepRow::dragType)).toInt(&ok);
    if (!ok)
        return;
    event->acceptProposedAction();
    const int to = dropIndex(event->position().toPoint());
    // Moved after the drag has ended: the dragged row is deleted by the move.
    QPointer<StepsView> self(this);
    MainQueue::async([self, from, to] {
        if (self)
            self->moveSteps({ from }, to);
    });
}
