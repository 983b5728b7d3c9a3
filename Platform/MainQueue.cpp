#include "MainQueue.h"

#include "ProcessEnd.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <condition_variable>
#include <mutex>

namespace MainQueue {

bool isMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void async(std::function<void()> work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

namespace {

// Every waiting `sync` call shares one lock and one condition: they are rare (a grab's moment on
// the main thread, a shared store's creation), and closing down has to wake them all.
struct SyncState {
    std::mutex mutex;
    std::condition_variable changed;
    bool closing = false;
};

SyncState& syncState()
{
    static SyncState* state = new SyncState;
    return *state;
}

// One call: whether the main thread has taken it, finished it, or the caller gave up on it.
struct SyncCall {
    bool started = false;
    bool done = false;
    bool abandoned = false;
};

void hookCloseDown(QCoreApplication* app)
{
    static std::once_flag once;
    std::call_once(once, [app] {
        // Whatever ends the event loop: no queued call is served after it.
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, &closeDown, Qt::DirectConnection);
        qAddPostRoutine(&closeDown);
    });
}

} // namespace

bool sync(const std::function<void()>& work)
{
    if (isMainThread()) {
        work();
        return true;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    hookCloseDown(app);
    SyncState& state = syncState();
    auto call = std::make_shared<SyncCall>();
    {
        std::lock_guard lock(state.mutex);
        if (state.closing)
            return false;
    }
    // The work is borrowed from the caller, who waits until it has run or is abandoned: once
    // abandoned it is never touched.
    const bool posted = QMetaObject::invokeMethod(
        app,
        [call, &work, &state] {
            {
                std::lock_guard lock(state.mutex);
                if (call->abandoned)
                    return;
                call->started = true;
            }
            work();
            {
                std::lock_guard lock(state.mutex);
                call->done = true;
            }
            state.changed.notify_all();
        },
        Qt::QueuedConnection);
    if (!posted)
        return false;
    std::unique_lock lock(state.mutex);
    state.changed.wait(lock, [&] { return call->done || (state.closing && !call->started); });
    if (call->done)
        return true;
    call->abandoned = true;
    return false;
}

void closeDown()
{
    SyncState& state = syncState();
    {
        std::lock_guard lock(state.mutex);
        state.closing = true;
    }
    state.changed.notify_all();
}

void WorkItem::cancel()
{
    if (state)
        state->cancelled = true;
}

bool WorkItem::isCancelled() const
{
    return state && state->cancelled;
}

bool WorkItem::isPending() const
{
    return state && !state->cancelled && !state->done;
}

WorkItem after(std::chrono::milliseconds delay, std::function<void()> work)
{
    WorkItem item;
    item.state = std::make_shared<WorkItem::State>();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return item;
    auto run = [state = item.state, work = std::move(work)] {
        if (state->cancelled)
            return;
        state->done = true;
        work();
    };
    if (isMainThread())
        QTimer::singleShot(delay, app, std::move(run));
    else
        QMetaObject::invokeMethod(
            app,
            [delay, app, run = std::move(run)]() mutable { QTimer::singleShot(delay, app, std::move(run)); },
            Qt::QueuedConnection);
    return item;
}

} // namespace MainQueue

namespace GlobalQueue {

namespace {

// Work still running as the application goes finishes first (a file half written is a lost
// shot); callers waiting on the main thread are let go before the wait, or it would never end.
void finishWithApplication()
{
    MainQueue::closeDown();
    GlobalQueue::pool().waitForDone();
}

} // namespace

QThreadPool& pool()
{
    static QThreadPool* made = [] {
        auto* created = new QThreadPool;
        created->setObjectName(QStringLiteral("app.olvenna.vantle.global"));
        created->setMaxThreadCount(QThreadPool::globalInstance()->maxThreadCount());
        // Its tasks finish before the process ends, whichever way it ends.
        ProcessEnd::add(ProcessEnd::Stage::workers, [created] { created->waitForDone(); });
        return created;
    }();
    // Post routines run once per application and are then forgotten: hook each new one.
    static std::atomic<QCoreApplication*> hooked { nullptr };
    QCoreApplication* app = QCoreApplication::instance();
    if (app && hooked.exchange(app) != app)
        qAddPostRoutine(&finishWithApplication);
    return *made;
}

void async(std::function<void()> work)
{
    pool().start(std::move(work));
}

} // namespace GlobalQueue
