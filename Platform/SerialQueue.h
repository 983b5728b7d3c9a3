#pragma once

#include <QString>

#include <functional>
#include <memory>

// A named queue that runs its jobs one after another, in order, on one worker thread of its own
// (labels such as "app.olvenna.vantle.history"). The queue owns whatever handles its jobs use.
// Destroying the queue runs the jobs already queued, then stops the thread.
class SerialQueue {
public:
    explicit SerialQueue(const QString& label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    QString label() const;

    void async(std::function<void()> job);
    // Runs the job on the queue and waits for it; runs it inline when called from the queue.
    void sync(const std::function<void()>& job);
    // Waits until every job queued before this call has finished.
    void flush();
    // True on the queue's own thread.
    bool isCurrent() const;

private:
    struct State;
    std::unique_ptr<State> d;
};
