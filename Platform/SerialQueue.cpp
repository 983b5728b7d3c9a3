/*
 * Runs queued jobs in order on one worker thread, which sleeps while there are none. The mutex
 * guards the job list and the stop flag, and is not held while a job runs, so a job may queue
 * further jobs. Waiting calls are built on the plain queuing one.
 */
#include "SerialQueue.h"

#include "Log.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include <pthread.h>

struct SerialQueue::State {
    QString label;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    std::thread thread;
    std::thread::id threadId;

    void run()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !jobs.empty(); });
                // Stopping alone does not end the loop: with two jobs left, both run before this
                // returns.
                if (jobs.empty())
                    return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // An exception that left the thread's function would end the whole program.
            try {
                job();
            } catch (const std::exception& e) {
                qCCritical(lcPlatform) << "queue" << label << "job threw:" << e.what();
            } catch (...) {
                qCCritical(lcPlatform) << "queue" << label << "job threw";
            }
        }
    }
};

SerialQueue::SerialQueue(const QString& label)
    : d(std::make_unique<State>())
{
    d->label = label;
    d->thread = std::thread([state = d.get()] {
        // Thread names are limited to 15 bytes: keep the distinctive end of the label.
        const QByteArray name = state->label.section('.', -1).left(15).toUtf8();
        pthread_setname_np(pthread_self(), name.constData());
        state->run();
    });
    d->threadId = d->thread.get_id();
}

SerialQueue::~SerialQueue()
{
    {
        // Set under the mutex, so the worker cannot miss it between testing the flag and going to
        // sleep.
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    d->wake.notify_all();
    if (d->thread.joinable())
        d->thread.join();
}

QString SerialQueue::label() const
{
    return d->label;
}

void SerialQueue::async(std::function<void()> job)
{
    {
        std::lock_guard lock(d->mutex);
        d->jobs.push_back(std::move(job));
    }
    d->wake.notify_one();
}

void SerialQueue::sync(const std::function<void()>& job)
{
    // Waiting here would never end: the worker would wait for a job that only it can run.
    if (isCurrent()) {
        job();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    async([&] {
        job();
        // Held through the notify, so the waiting caller cannot return and destroy the signal
        // while it is in use.
        std::lock_guard lock(doneMutex);
        done = true;
        doneSignal.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
}

void SerialQueue::flush()
{
    sync([] {});
}

bool SerialQueue::isCurrent() const
{
    return std::this_thread::get_id() == d->threadId;
}
