#pragma once

#include <QObject>

#include <memory>

class BusPropertyWatch;
class QDBusConnection;

// What the desktop says on the system bus about saving power and the screen lock, read without
// waiting for the bus: power-profiles-daemon's active profile and logind's lock hint of this
// process's session. Each answers false until its service has spoken, and for good when the
// service does not run. Main thread.
class DesktopPowerState : public QObject {
    Q_OBJECT
public:
    // Watches `bus` (the system bus in the program).
    explicit DesktopPowerState(const QDBusConnection& bus, QObject* parent = nullptr);
    ~DesktopPowerState() override;

    // The program's instance, watching the system bus from its first use.
    static DesktopPowerState& shared();

    // The "power-saver" profile is active.
    bool powerSaver() const;
    // logind holds this session's screen as locked (LockedHint).
    bool sessionLocked() const;

signals:
    void changed();

private:
    std::unique_ptr<BusPropertyWatch> profile;
    std::unique_ptr<BusPropertyWatch> legacyProfile;
    std::unique_ptr<BusPropertyWatch> lock;
};
