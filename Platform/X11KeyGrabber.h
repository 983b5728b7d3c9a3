#pragma once

#include "Platform/GlobalKeyGrabber.h"

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <map>
#include <set>

// Global key combinations on the X server: a passive grab (XGrabKey) on the root window for every
// combination, also with Caps Lock and Num Lock on, so that a combination works whatever the lock
// keys say. Each grab is checked, so a combination that another client holds is refused.
// Presses arrive through Qt's event dispatch on the main thread.
class X11KeyGrabber final : public GlobalKeyGrabber, private QAbstractNativeEventFilter {
public:
    X11KeyGrabber();
    ~X11KeyGrabber() override;

    // Whether the application runs on an X server.
    static bool isSupported();

    [[nodiscard]] bool grab(int id, quint32 virtualKey, Qt::KeyboardModifiers modifiers) override;
    void ungrab(int id) override;
    bool isGrabbed(int id) const override;

private:
    struct Grab {
        uint8_t keycode = 0;
        uint16_t modifiers = 0;
        std::set<uint16_t> variants; // the lock-key states grabbed with it
    };

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void release(const Grab& grab);

    std::map<int, Grab> grabs;
    std::set<uint8_t> keysDown;
    uint16_t numLockMask = 0;
};
