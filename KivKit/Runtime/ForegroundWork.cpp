#include "KivKit/Runtime/ForegroundWork.h"

#include <condition_variable>
#include <mutex>

namespace ForegroundWork {

namespace {

using Clock = std::chrono::steady_clock;

struct State {
    std::mutex mutex;
    std::condition_variable changed;
    int holds = 0;
    Clock::time_point busyUntil;
    // When the last hold went.
    Clock::time_point released;
};

State& state()
{
    static State shared;
    return shared;
}

// Under the lock: whether work is marked at `now`, and until when a note keeps it so.
bool busyLocked(const State& s, Clock::time_point now)
{
    return s.holds > 0 || now < s.busyUntil;
}

} // namespace

Hold hold()
{
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        ++s.holds;
    }
    return Hold(static_cast<void*>(&s), [](void*) {
        State& s = state();
        {
            std::lock_guard lock(s.mutex);
            if (--s.holds == 0)
                s.released = Clock::now();
        }
        s.changed.notify_all();
    });
}

void note(std::chrono::milliseconds span)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.busyUntil = std::max(s.busyUntil, Clock::now() + span);
}

bool busy()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    return busyLocked(s, Clock::now());
}

bool quietFor(std::chrono::milliseconds span)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    const Clock::time_point now = Clock::now();
    return !busyLocked(s, now) && now - std::max(s.released, s.busyUntil) >= span;
}

bool waitUntilFree(std::chrono::milliseconds limit)
{
    State& s = state();
    const Clock::time_point end = Clock::now() + limit;
    std::unique_lock lock(s.mutex);
    while (true) {
        const Clock::time_point now = Clock::now();
        if (!busyLocked(s, now))
            return true;
        if (now >= end)
            return false;
        // A note ends without a signal: wake up when it runs out, or at the limit.
        const Clock::time_point wake = s.holds > 0 ? end : std::min(end, s.busyUntil);
        s.changed.wait_until(lock, wake);
    }
}

} // namespace ForegroundWork
