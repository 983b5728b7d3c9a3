#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A D-Bus session bus of the test's own (a dbus-daemon it starts), on which no service is started
// on demand: only the peers the test puts there answer. Stopped when the object goes, and with the
// test process at the latest. A process whose libraries keep their connection to the end (GLib
// ends a process whose session bus goes away) keeps its bus for good: create it with new and
// never delete it.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // The bus address for DBUS_SESSION_BUS_ADDRESS; empty when the bus did not start.
    QString address() const { return busAddress; }

private:
    QTemporaryDir folder;
    QProcess daemon;
    QString busAddress;
};
