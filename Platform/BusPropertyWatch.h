#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// One property of one D-Bus object, kept current without ever waiting for the bus: one
// asynchronous read when the watch starts, then the object's change signals. Until the service
// has answered, and when it never does, the value is invalid. Main thread.
class BusPropertyWatch : public QObject {
    Q_OBJECT
public:
    BusPropertyWatch(
        QDBusConnection bus, QString service, QString interface, QString property, QObject* parent = nullptr);

    // Watches the object at `path` from now on (a path found later, or again after a change).
    void watch(const QString& path);
    QVariant value() const { return current; }

signals:
    void changed();

private slots:
    void propertiesChanged(
        const QString& interface, const QVariantMap& changes, const QStringList& invalidated);

private:
    void read();

    QDBusConnection bus;
    QString service;
    QString interface;
    QString property;
    QString path;
    QVariant current;
};
