#pragma once

#include <QThreadPool>

#include <functional>

// Work split into independent pieces run side by side on a thread pool.
namespace ParallelFor {

// Runs body(0 … count-1), each index once, on `pool`'s threads and, when `callerHelps`, on the
// calling thread too; returns when every index has run. Pieces are taken in order as threads come
// free, so more pieces than threads balance an uneven load. The shared state outlives the call,
// so a pool thread that starts late finds nothing left and ends. A caller that does not help must
// not be a thread of `pool` that the pieces could wait behind. At most `maxThreads` pool threads
// take part (0: as many as the pool allows).
void run(QThreadPool& pool, int count, const std::function<void(int)>& body, bool callerHelps = true,
    int maxThreads = 0);

} // namespace ParallelFor
