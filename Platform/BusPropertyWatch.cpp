#include "BusPropertyWatch.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

BusPropertyWatch::BusPropertyWatch(QDBusConnection connection, QString serviceName, QString interfaceName,
    QString propertyName, QObject* parent)
    : QObject(parent)
    , bus(std::move(connection))
    , service(std::move(serviceName))
    , interface(std::move(interfaceName))
    , property(std::move(propertyName))
{ }

void BusPropertyWatch::watch(const QString& objectPath)
{
    if (!bus.isConnected() || objectPath.isEmpty())
        return;
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    const QString changedSignal = QStringLiteral("PropertiesChanged");
    const char* slot = SLOT(propertiesChanged(QString, QVariantMap, QStringList));
    if (!path.isEmpty())
        bus.disconnect(service, path, properties, changedSignal, this, slot);
    path = objectPath;
    // Subscribed before the read, so that a change between the two is not lost.
    bus.connect(service, path, properties, changedSignal, this, slot);
    read();
}

void BusPropertyWatch::read()
{
    QDBusMessage request = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    request << interface << property;
    auto* call = new QDBusPendingCallWatcher(bus.asyncCall(request, 2000), this);
    const QString asked = path;
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, asked](QDBusPendingCallWatcher* answer) {
        answer->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *answer;
        if (reply.isError() || asked != path)
            return;
        current = reply.value().variant();
        emit changed();
    });
}

void BusPropertyWatch::propertiesChanged(
    const QString& changedInterface, const QVariantMap& changes, const QStringList& invalidated)
{
    if (changedInterface != interface)
        return;
    if (changes.contains(property)) {
        current = changes.value(property);
        emit changed();
    } else if (invalidated.contains(property)) {
        read();
    }
}
