/*
 * Carries all named events over a single Qt signal: posting emits it with the name, and each
 * observer's lambda runs its handler only when that name equals its own.
 */
#include "NotificationCenter.h"

#include "MainQueue.h"

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter* center = [] {
        auto* c = new NotificationCenter;
        // Lives for the process; it must not be parented to an application that may be replaced.
        return c;
    }();
    return *center;
}

QMetaObject::Connection NotificationCenter::observe(const QString& name, const QObject* context, Handler handler)
{
    return connect(this, &NotificationCenter::posted, context,
                   [name, handler = std::move(handler)](const QString& postedName, const QVariant& object) {
                       if (postedName == name)
                           handler(object);
                   });
}

void NotificationCenter::post(const QString& name, const QVariant& object)
{
    emit posted(name, object);
}

void NotificationCenter::postOnMainQueue(const QString& name, const QVariant& object)
{
    // Name and object are captured by value, since the caller's references may be gone by the time
    // the queue runs this.
    MainQueue::async([this, name, object] { post(name, object); });
}
