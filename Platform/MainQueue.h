#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

// Work on the GUI thread: queued calls that keep their order, delayed calls and cancellable items.
namespace MainQueue {

bool isMainThread();

// Runs `work` on the main thread on a later turn of the event loop, in call order.
void async(std::function<void()> work);

// Runs `work` on the main thread now when already there, else queued and waited for. False when
// it did not run and never will: the application is gone or closing down (its event loop has
// ended, so a queued call would wait for ever).
[[nodiscard]] bool sync(const std::function<void()>& work);

// From now on `sync` no longer waits for the main thread: calls already waiting and calls made
// later return false without running their work (unless it has already started). Called as the
// event loop ends; the application's destructor waits for every pool thread, and one blocked in
// `sync` would hold it for ever.
void closeDown();

// A handle on delayed work; cancelling before it runs means it never runs.
class WorkItem {
public:
    WorkItem() = default;
    void cancel();
    bool isCancelled() const;
    bool isPending() const;
    explicit operator bool() const { return static_cast<bool>(state); }

private:
    friend WorkItem after(std::chrono::milliseconds, std::function<void()>);
    struct State {
        std::atomic<bool> cancelled { false };
        std::atomic<bool> done { false };
    };
    std::shared_ptr<State> state;
};

// Runs `work` on the main thread after the delay, unless the returned item is cancelled first.
WorkItem after(std::chrono::milliseconds delay, std::function<void()> work);
inline WorkItem afterSeconds(double seconds, std::function<void()> work)
{
    return after(std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0 + 0.5)), std::move(work));
}

} // namespace MainQueue

class QThreadPool;

// Parallel work off the main thread (the "global queues"). It has a pool of its own: Qt's global
// pool is where the raster engine cuts large fills and image draws, so a long task of ours there
// would hold up the GUI's big paints. The application's destructor still waits for it.
namespace GlobalQueue {
void async(std::function<void()> work);
QThreadPool& pool();
} // namespace GlobalQueue
