/*
 * Delays work through the main queue and lets callers withdraw it: copies of a Task share one
 * State, so cancelling any copy is seen by the queued closure.
 */
#include "KivKit/Runtime/KitClock.h"

#include "Platform/MainQueue.h"

#include <QElapsedTimer>

void KitClock::Task::cancel()
{
    if (state)
        state->cancelled = true;
}

bool KitClock::Task::isPending() const
{
    return state && !state->cancelled && !state->done;
}

KitClock::Task KitClock::makeTask()
{
    Task task;
    task.state = std::make_shared<Task::State>();
    return task;
}

bool KitClock::beginRun(const Task& task)
{
    if (!task.state || task.state->cancelled || task.state->done)
        return false;
    task.state->done = true;
    return true;
}

namespace {

class SystemClock final : public KitClock {
public:
    SystemClock() { timer.start(); }

    double now() const override { return static_cast<double>(timer.nsecsElapsed()) / 1e9; }

    Task after(double seconds, std::function<void()> work) override
    {
        Task task = makeTask();
        MainQueue::afterSeconds(seconds < 0 ? 0 : seconds, [task, work = std::move(work)] {
            // A cancelled closure stays queued and stops at this check. Otherwise the task is
            // marked done before the work starts, so isPending() is already false inside it.
            if (beginRun(task))
                work();
        });
        return task;
    }

private:
    QElapsedTimer timer;
};

} // namespace

KitClock& KitClock::system()
{
    static SystemClock clock;
    return clock;
}
