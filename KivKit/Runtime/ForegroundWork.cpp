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
    // Measured from the end of the last mark. A capture's own mark lasts 2 s past its delivery, so
    // the default puts the index's start about 12 s after the last capture of a burst.
    std::chrono::milliseconds pause { 10'000 };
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

// Under the lock: when the last mark ended (only meaningful while none is marked).
Clock::time_point quietSinceLocked(const State& s)
{
    return std::max(s.released, s.busyUntil);
}

// Under the lock: whether nothing has been marked for `span` up to `now`.
bool quietForLocked(const State& s, Clock::time_point now, std::chrono::milliseconds span)
{
    return !busyLocked(s, now) && now - quietSinceLocked(s) >= span;
}

bool pausedLocked(const State& s, Clock::time_point now)
{
    return quietForLocked(s, now, s.pause);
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
    return quietForLocked(s, Clock::now(), span);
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

bool paused()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    return pausedLocked(s, Clock::now());
}

bool waitUntilPaused(std::chrono::milliseconds limit)
{
    State& s = state();
    const Clock::time_point end = Clock::now() + limit;
    std::unique_lock lock(s.mutex);
    while (true) {
        const Clock::time_point now = Clock::now();
        if (pausedLocked(s, now))
            return true;
        const bool marked = busyLocked(s, now);
        if (now >= end)
            return false;
        // Neither a note nor the pause running out signals: wake up when either could be over.
        Clock::time_point wake = end;
        if (s.holds == 0)
            wake = std::min(end, (marked ? s.busyUntil : quietSinceLocked(s)) + s.pause);
        s.changed.wait_until(lock, wake);
    }
}

std::chrono::milliseconds pauseSpan()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.pause;
}

void setPauseSpan(std::chrono::milliseconds span)
{
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        s.pause = span;
    }
    s.changed.notify_all();
}

} // namespace ForegroundWork
