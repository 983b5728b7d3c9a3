#pragma once

#include "KivKit/Hotkeys/HotkeyAction.h"
#include "KivKit/Hotkeys/KeyCombo.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class GlobalKeyGrabber;
class UserDefaults;

// The registry of the application's global shortcuts, one per HotkeyAction, kept in the user
// defaults under "hotkey.<action>" as "none" or "keyCode:modifiers" (decimal). It also lends the
// Escape key to overlays and inspectors: while any Escape owner is registered, Escape is taken
// system-wide and reaches the newest owner. Main thread only.
class HotkeyCenter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(HotkeyAction)>;

    // Created on first use, once the application object exists, over UserDefaults::standard() and
    // the desktop's key grabber.
    static HotkeyCenter& shared();

    HotkeyCenter(UserDefaults& store, std::unique_ptr<GlobalKeyGrabber> grabber, QObject* parent = nullptr);
    ~HotkeyCenter() override;

    // Receives every pressed action, on the main queue; does nothing until the shell sets it.
    Handler handler;
    // System uptime in seconds of the latest action press, 0 when none is pending.
    double lastPressUptime = 0;

    // Registers every action's current combination afresh (nothing while paused).
    void registerAll();
    // Gives every action's combination back; `failed` and the Escape key are left as they are.
    void unregisterAll();

    bool isPaused() const { return paused; }
    // True gives every action's combination back, false registers them all again.
    void setPaused(bool paused);

    // The actions registered now, and the actions the system refused in the latest registration.
    bool isRegistered(HotkeyAction action) const { return registered.contains(action); }
    const QSet<HotkeyAction>& failed() const { return refused; }
    // The refused actions whose combination another program holds (the rest could not be grabbed
    // at all: no X server, or a key this keyboard lacks).
    bool isHeldElsewhere(HotkeyAction action) const { return heldElsewhere.contains(action); }

    // The action's current combination; none when the user turned it off. Read afresh each time.
    std::optional<KeyCombo> combo(HotkeyAction action) const;
    // Stores the choice (none turns the shortcut off), registers again and posts
    // "KivHotkeysDidChange"; afterwards `failed` tells whether the combination could be registered.
    void setCombo(std::optional<KeyCombo> combo, HotkeyAction action);
    // Every action back to its default, registered again, and "KivHotkeysDidChange" posted.
    void resetAll();

    // The first other action, in declaration order, whose combination is exactly this one.
    std::optional<HotkeyAction> conflict(quint32 keyCode, quint64 modifiers, HotkeyAction except) const;
    // Whether the system keeps the combination: another program holds it now, found out by
    // trying to take it. Never true for a combination this centre holds. Advisory only.
    bool isReserved(quint32 keyCode, quint64 modifiers) const;
    // Tries the actions whose keys another program held again (it may have let them go); posts
    // "KivHotkeysDidChange" when one of them is registered now. Runs by itself on a slow timer
    // while another program holds any.
    void retryRefused();
    static constexpr int retryIntervalMs = 3000;

    // Takes Escape for `owner` (the newest owner receives it; pushing again moves the owner to the
    // top with the new handler). The owner gives it back with popEscape, and at the latest when it
    // is destroyed, so Escape never stays taken by an owner that is gone.
    void pushEscape(const QObject* owner, std::function<void()> escapeHandler);
    void popEscape(const QObject* owner);
    bool isEscapeTaken() const { return escapeTaken; }
    int escapeOwnerCount() const { return static_cast<int>(escapeOwners.size()); }

    // Returns lastPressUptime and resets it to 0.
    double takeLastPressUptime();

    static QString storeKey(HotkeyAction action);
    // The hotkey id of the Escape key while it is taken.
    static constexpr int escapeHotkeyID = 999;

private:
    struct EscapeOwner {
        const QObject* owner = nullptr;
        std::function<void()> handler;
        QMetaObject::Connection destroyed;
    };

    void pressed(int id, double uptime);
    void dispatchEscape();
    void updateEscapeTrap();
    void removeEscapeOwner(const QObject* owner);
    void updateRetry();
    // Registers the action's combination; false (and notes who holds it) when it is refused.
    bool take(HotkeyAction action, const KeyCombo& combo);

    UserDefaults& store;
    std::unique_ptr<GlobalKeyGrabber> grabber;
    QSet<HotkeyAction> registered;
    QSet<HotkeyAction> refused;
    QSet<HotkeyAction> heldElsewhere;
    bool paused = false;
    QList<EscapeOwner> escapeOwners;
    bool escapeTaken = false;
    QTimer retryTimer;
};
