#include "MainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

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

void sync(const std::function<void()>& work)
{
    if (isMainThread()) {
        work();
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection);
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
        QMetaObject::invokeMethod(app, [delay, app, run = std::move(run)]() mutable {
            QTimer::singleShot(delay, app, std::move(run));
        }, Qt::QueuedConnection);
    return item;
}

} // namespace MainQueue

namespace GlobalQueue {

void async(std::function<void()> work)
{
    QThreadPool::globalInstance()->start(std::move(work));
}

} // namespace GlobalQueue
