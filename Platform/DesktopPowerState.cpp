/*
 * Keeps three property watches and derives both answers from their current values. The two profile
 * watches start at once on fixed paths, while the lock watch starts only after logind has named
 * this process's session object in an asynchronous reply. A change in any watch is passed on as
 * changed() without details, so a listener has to query again.
 */
#include "DesktopPowerState.h"

#include "BusPropertyWatch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <unistd.h>

DesktopPowerState::DesktopPowerState(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    // The daemon took UPower's name in version 0.20; older ones (Debian 12's) answer only under
    // their first name.
    , profile(std::make_unique<BusPropertyWatch>(bus, QStringLiteral("org.freedesktop.UPower.PowerProfiles"),
          QStringLiteral("org.freedesktop.UPower.PowerProfiles"), QStringLiteral("ActiveProfile")))
    , legacyProfile(std::make_unique<BusPropertyWatch>(bus, QStringLiteral("net.hadess.PowerProfiles"),
          QStringLiteral("net.hadess.PowerProfiles"), QStringLiteral("ActiveProfile")))
    , lock(std::make_unique<BusPropertyWatch>(bus, QStringLiteral("org.freedesktop.login1"),
          QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("LockedHint")))
{
    // Connected before any watch starts, so that no early change is missed.
    for (BusPropertyWatch* watch : { profile.get(), legacyProfile.get(), lock.get() })
        connect(watch, &BusPropertyWatch::changed, this, &DesktopPowerState::changed);
    profile->watch(QStringLiteral("/org/freedesktop/UPower/PowerProfiles"));
    legacyProfile->watch(QStringLiteral("/net/hadess/PowerProfiles"));
    if (!bus.isConnected())
        return;
    // The session's own object: its change signals carry its real path, not logind's "auto".
    QDBusMessage request = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("GetSessionByPID"));
    request << uint(::getpid());
    // The watcher is a child of this object, which is also the connection's context: if the state
    // is destroyed first, the lambda never runs.
    auto* call = new QDBusPendingCallWatcher(bus.asyncCall(request, 2000), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answer) {
        answer->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *answer;
        // On an error the lock watch is never started.
        if (!reply.isError())
            lock->watch(reply.value().path());
    });
}

// Defined here, where BusPropertyWatch is complete, as unique_ptr needs to delete it.
DesktopPowerState::~DesktopPowerState() = default;

DesktopPowerState& DesktopPowerState::shared()
{
    // Never deleted, so it does not take part in the destruction of static objects at exit.
    static DesktopPowerState* const state = new DesktopPowerState(QDBusConnection::systemBus());
    return *state;
}

bool DesktopPowerState::powerSaver() const
{
    const QString saver = QStringLiteral("power-saver");
    return profile->value().toString() == saver || legacyProfile->value().toString() == saver;
}

bool DesktopPowerState::sessionLocked() const
{
    // A value of another type is no answer.
    const QVariant hint = lock->value();
    return hint.metaType() == QMetaType::fromType<bool>() && hint.toBool();
}
