#pragma once

#include "Platform/GlobalKeyGrabber.h"
#include "Platform/KeyPressTracker.h"

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <map>
#include <optional>
#include <set>

// Global key combinations on the X server: a passive grab (XGrabKey) on the root window for every
// combination, also with Caps Lock and Num Lock on, so that a combination works whatever the lock
// keys say. Each grab is checked, so a combination that another client holds is refused.
// Presses arrive through Qt's event dispatch on the main thread. Every key event of this client
// counts towards telling a new press from auto-repeat, whichever window it went to: a window of
// ours that takes the keyboard while the combination is held gets its release (the filter of
// X11LeftoverKeys drops it for that window; installed before this one, it is asked after it).
class X11KeyGrabber final : public GlobalKeyGrabber, private QAbstractNativeEventFilter {
public:
    X11KeyGrabber();
    ~X11KeyGrabber() override;

    // Whether the application runs on an X server.
    static bool isSupported();

    [[nodiscard]] GrabResult grab(int id, quint32 virtualKey, Qt::KeyboardModifiers modifiers) override;
    void ungrab(int id) override;
    bool isGrabbed(int id) const override;
    bool isHeldElsewhere(quint32 virtualKey, Qt::KeyboardModifiers modifiers) override;

    // How this client's presses are told from auto-repeat (tests look at it).
    const KeyPressTracker& keyTracker() const { return tracker; }

private:
    struct Grab {
        uint8_t keycode = 0;
        uint16_t modifiers = 0;
        std::set<uint16_t> variants; // the lock-key states grabbed with it
    };

    struct Wanted {
        uint8_t keycode = 0;
        uint16_t modifiers = 0;
        uint16_t numLock = 0;
    };

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    bool keyEvent(uint8_t type, const void* event);
    void resyncKeys();
    static std::optional<Wanted> wantedFor(quint32 virtualKey, Qt::KeyboardModifiers modifiers);
    // Grabs every lock-key variant of the combination; the variants taken, and whether any was
    // refused (another client holds it).
    static std::pair<std::set<uint16_t>, bool> grabVariants(const Wanted& wanted);
    void release(const Grab& grab);

    std::map<int, Grab> grabs;
    KeyPressTracker tracker;
    uint16_t numLockMask = 0;
};
