/*
 * Keeps delayed work in an unsorted list and, when time is moved, repeatedly picks the earliest
 * due item, sets the time to its due moment and runs it.
 */
#include "ManualClock.h"

#include <algorithm>

KitClock::Task ManualClock::after(double seconds, std::function<void()> work)
{
    Task task = makeTask();
    items.push_back({ current + std::max(0.0, seconds), nextOrder++, task, std::move(work) });
    return task;
}

void ManualClock::advance(double seconds)
{
    const double target = current + std::max(0.0, seconds);
    while (true) {
        auto next = items.end();
        for (auto it = items.begin(); it != items.end(); ++it) {
            // The small tolerance absorbs rounding in summed delays; equal times run in the order
            // they were scheduled.
            if (it->due <= target + 1e-9
                && (next == items.end() || it->due < next->due
                    || (it->due == next->due && it->order < next->order)))
                next = it;
        }
        if (next == items.end())
            break;
        // Taken out before it runs, because the work may call after() and reallocate the list.
        Item item = std::move(*next);
        items.erase(next);
        current = std::max(current, item.due);
        if (beginRun(item.task))
            item.work();
    }
    current = target;
}

size_t ManualClock::pendingCount() const
{
    return static_cast<size_t>(
        std::count_if(items.begin(), items.end(), [](const Item& item) { return item.task.isPending(); }));
}
