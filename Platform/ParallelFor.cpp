/*
 * Splits a loop over indices among pool threads. The pool tasks and, if asked, the calling thread
 * run the same worker, which draws the next index from a shared atomic counter until none is left.
 * A finished count under a mutex tells the caller when the last body has returned.
 */
#include "ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace ParallelFor {

void run(QThreadPool& pool, int count, const std::function<void(int)>& body, bool callerHelps, int maxThreads)
{
    if (count <= 0)
        return;
    if (count == 1 && callerHelps) {
        body(0);
        return;
    }
    struct State {
        std::function<void(int)> body;
        std::atomic<int> next { 0 };
        int count = 0;
        int finished = 0;
        std::mutex mutex;
        std::condition_variable allDone;
    };
    auto state = std::make_shared<State>();
    state->body = body;
    state->count = count;
    const auto work = [state] {
        for (;;) {
            const int index = state->next.fetch_add(1);
            if (index >= state->count)
                return;
            state->body(index);
            const std::lock_guard lock(state->mutex);
            if (++state->finished == state->count)
                state->allDone.notify_all();
        }
    };
    const int threads = maxThreads > 0 ? std::min(maxThreads, pool.maxThreadCount()) : pool.maxThreadCount();
    // A helping caller takes one share itself, so 4 pieces on an 8-thread pool queue 3 helpers,
    // and 4 on a 2-thread pool queue 2.
    const int helpers = std::min(callerHelps ? count - 1 : count, std::max(1, threads));
    for (int i = 0; i < helpers; ++i)
        pool.start(work);
    if (callerHelps)
        work();
    std::unique_lock lock(state->mutex);
    state->allDone.wait(lock, [&] { return state->finished == state->count; });
}

} // namespace ParallelFor
