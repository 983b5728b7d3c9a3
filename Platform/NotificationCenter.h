#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

// The application's broadcast of named events ("KivSettingsDidChange", …) with an optional object.
// Observers are tied to a context object and are dropped when it is destroyed. An observer runs
// in its context's thread: at once when the poster is on that thread, else queued there.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    static NotificationCenter& defaultCenter();

    using Handler = std::function<void(const QVariant& object)>;

    // Calls `handler` for every post of `name` until `context` is destroyed or the returned
    // connection is disconnected.
    QMetaObject::Connection observe(const QString& name, const QObject* context, Handler handler);

    // Delivers to the observers now (queued for observers living on other threads).
    void post(const QString& name, const QVariant& object = {});

    // Delivers from the main thread, one main-queue turn later, whatever thread calls it.
    // Posts keep their order.
    void postOnMainQueue(const QString& name, const QVariant& object = {});

signals:
    void posted(const QString& name, const QVariant& object);
};
