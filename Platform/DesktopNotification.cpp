/*
 * Makes one blocking Notify call on the session bus and reports whether a usable answer came back.
 */
#include "DesktopNotification.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QVariantMap>

namespace DesktopNotification {

bool show(const QString& appName, const QString& summary, const QString& body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusInterface notifications(QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"),
        bus);
    if (!notifications.isValid())
        return false;
    // The program ends right after: never wait long for a busy notification service.
    notifications.setTimeout(2000);
    // The D-Bus signature follows the C++ argument types, hence the explicit uint and int. Zero
    // replaces no earlier notification, and -1 leaves the expiry to the service.
    const QDBusReply<uint> reply = notifications.call(QStringLiteral("Notify"), appName, uint(0), QString(),
        summary, body, QStringList(), QVariantMap(), int(-1));
    return reply.isValid();
}

} // namespace DesktopNotification
