// The power profile and the session's lock hint, read from services on a bus of the test's own:
// answered from memory once the services spoke, kept current by their change signals, and "not
// the case" while no service answers.
#include "Platform/DesktopPowerState.h"

#include "PrivateBus.h"
#include "TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <gtest/gtest.h>

namespace DesktopPowerStateTestLocal {

const QString profilePath = QStringLiteral("/net/hadess/PowerProfiles");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_32");

// power-profiles-daemon (under its first name) and logind, as far as the state reads them.
class Services : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        QDBusConnection bus(connection);
        const QVariantList args = message.arguments();
        if (message.member() == QLatin1String("GetSessionByPID") && message.path() == managerPath) {
            bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(sessionPath))));
        } else if (message.member() == QLatin1String("Get") && args.size() == 2) {
            const QVariant value = message.path() == profilePath && args[1] == QLatin1String("ActiveProfile")
                ? QVariant(profile)
                : message.path() == sessionPath && args[1] == QLatin1String("LockedHint") ? QVariant(locked)
                                                                                          : QVariant();
            bus.send(value.isValid()
                    ? message.createReply(QVariant::fromValue(QDBusVariant(value)))
                    : message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
                        QStringLiteral("no such property")));
        } else {
            bus.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), QStringLiteral("not here")));
        }
        return true;
    }

    // Changes a value and says so, as the services do: a reader that subscribed late still reads
    // the new value.
    void change(QDBusConnection bus, const QString& path, const QString& interface, const QString& name,
        const QVariant& value)
    {
        if (path == profilePath)
            profile = value.toString();
        else if (path == sessionPath)
            locked = value.toBool();
        QDBusMessage signal = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
        signal << interface << QVariantMap { { name, value } } << QStringList();
        bus.send(signal);
    }

    QString profile = QStringLiteral("power-saver");
    bool locked = false;
};

} // namespace DesktopPowerStateTestLocal

TEST(DesktopPowerStateTest, AnswersFromTheServicesAndFollowsTheirChanges)
{
    using namespace DesktopPowerStateTestLocal;
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    QDBusConnection server = QDBusConnection::connectToBus(bus.address(), QStringLiteral("desktop-services"));
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("desktop-client"));
    ASSERT_TRUE(server.isConnected() && client.isConnected());

    {
        // Nobody answers yet: nothing is the case, and asking does not wait.
        DesktopPowerState state(client);
        EXPECT_FALSE(state.powerSaver());
        EXPECT_FALSE(state.sessionLocked());
    }

    Services services;
    ASSERT_TRUE(server.registerVirtualObject(QStringLiteral("/"), &services, QDBusConnection::SubPath));
    ASSERT_TRUE(server.registerService(QStringLiteral("net.hadess.PowerProfiles")));
    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.login1")));

    DesktopPowerState state(client);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return state.powerSaver(); }));
    EXPECT_FALSE(state.sessionLocked());

    services.change(server, sessionPath, QStringLiteral("org.freedesktop.login1.Session"),
        QStringLiteral("LockedHint"), true);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return state.sessionLocked(); })) << "the lock screen came up";
    services.change(server, profilePath, QStringLiteral("net.hadess.PowerProfiles"),
        QStringLiteral("ActiveProfile"), QStringLiteral("balanced"));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !state.powerSaver(); })) << "the user left power saving";
    // Another session's lock is not ours.
    services.change(server, managerPath + QStringLiteral("/session/_40"),
        QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("LockedHint"), false);
    // Signals arrive in order: once a later one is seen, the other session's has been handled.
    services.change(server, profilePath, QStringLiteral("net.hadess.PowerProfiles"),
        QStringLiteral("ActiveProfile"), QStringLiteral("power-saver"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return state.powerSaver(); }));
    EXPECT_TRUE(state.sessionLocked());

    QDBusConnection::disconnectFromBus(QStringLiteral("desktop-client"));
    QDBusConnection::disconnectFromBus(QStringLiteral("desktop-services"));
}
