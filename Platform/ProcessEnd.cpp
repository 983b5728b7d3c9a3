#include "ProcessEnd.h"

#include <cstdio>
#include <deque>
#include <mutex>
#include <utility>

#include <unistd.h>

namespace ProcessEnd {

namespace {

struct Finishers {
    std::mutex mutex;
    std::deque<std::pair<Stage, std::function<void()>>> waiting;
};

Finishers& finishers()
{
    // Never destroyed: a finisher may be added from a static's constructor or destructor.
    static Finishers* const made = new Finishers;
    return *made;
}

// The first finisher waiting at the earliest stage, taken out; none when nothing waits.
std::function<void()> takeNext()
{
    Finishers& all = finishers();
    std::lock_guard lock(all.mutex);
    auto next = all.waiting.end();
    for (auto it = all.waiting.begin(); it != all.waiting.end(); ++it) {
        if (next == all.waiting.end() || it->first < next->first)
            next = it;
    }
    if (next == all.waiting.end())
        return {};
    std::function<void()> finisher = std::move(next->second);
    all.waiting.erase(next);
    return finisher;
}

} // namespace

void add(Stage stage, std::function<void()> finisher)
{
    if (!finisher)
        return;
    Finishers& all = finishers();
    std::lock_guard lock(all.mutex);
    all.waiting.emplace_back(stage, std::move(finisher));
}

void finish()
{
    // Taken one at a time, earliest stage first: a finisher that adds another (a worker's task
    // that queues a write) has it run in turn.
    while (std::function<void()> finisher = takeNext())
        finisher();
}

void end(int status)
{
    finish();
    std::fflush(nullptr);
    ::_exit(status);
}

} // namespace ProcessEnd
