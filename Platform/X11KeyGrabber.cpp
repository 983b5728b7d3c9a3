#include "X11KeyGrabber.h"

#include "KeyPositions.h"
#include "Log.h"
#include "SystemUptime.h"
#include "X11Connection.h"
#include "X11Keyboard.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

X11KeyGrabber::X11KeyGrabber()
{
    if (auto* app = QCoreApplication::instance())
        app->installNativeEventFilter(this);
    tracker.setDetectableRepeat(X11Keyboard::detectableAutoRepeat());
    if (const std::optional<X11Keyboard::RepeatTiming> timing = X11Keyboard::repeatTiming())
        tracker.setRepeatTiming(timing->delayMs, timing->intervalMs);
}

X11KeyGrabber::~X11KeyGrabber()
{
    if (auto* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
    for (const auto& [id, grab] : grabs)
        release(grab);
    if (xcb_connection_t* c = X11Connection::connection())
        xcb_flush(c);
}

bool X11KeyGrabber::isSupported()
{
    return X11Connection::isAvailable();
}

std::optional<X11KeyGrabber::Wanted> X11KeyGrabber::wantedFor(
    quint32 virtualKey, Qt::KeyboardModifiers modifiers)
{
    xcb_connection_t* c = X11Connection::connection();
    const auto keycode = KeyPositions::xKeycode(virtualKey);
    if (!c || !keycode)
        return std::nullopt;
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (*keycode < setup->min_keycode || *keycode > setup->max_keycode)
        return std::nullopt;
    const X11Keyboard::ModifierMasks masks = X11Keyboard::modifierMasks();
    return Wanted { static_cast<uint8_t>(*keycode), X11Keyboard::stateFor(modifiers, masks), masks.numLock };
}

std::pair<std::set<uint16_t>, bool> X11KeyGrabber::grabVariants(const Wanted& wanted)
{
    xcb_connection_t* c = X11Connection::connection();
    // The press arrives with the lock keys' state mixed in, so each lock state needs its own grab.
    const std::set<uint16_t> lockStates { 0, XCB_MOD_MASK_LOCK, wanted.numLock,
        static_cast<uint16_t>(XCB_MOD_MASK_LOCK | wanted.numLock) };
    const xcb_window_t root = X11Connection::rootWindow();
    std::vector<std::pair<uint16_t, xcb_void_cookie_t>> cookies;
    for (uint16_t lock : lockStates) {
        // owner_events false: the press goes to the root window even while one of this
        // application's own windows has the focus, so a shortcut never turns into a typed key.
        cookies.emplace_back(lock,
            xcb_grab_key_checked(c, 0, root, wanted.modifiers | lock, wanted.keycode, XCB_GRAB_MODE_ASYNC,
                XCB_GRAB_MODE_ASYNC));
    }
    std::set<uint16_t> taken;
    bool refused = false;
    for (const auto& [lock, cookie] : cookies) {
        const X11Connection::Reply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
        if (error)
            refused = true;
        else
            taken.insert(lock);
    }
    return { taken, refused };
}

GlobalKeyGrabber::GrabResult X11KeyGrabber::grab(int id, quint32 virtualKey, Qt::KeyboardModifiers modifiers)
{
    ungrab(id);
    const std::optional<Wanted> wanted = wantedFor(virtualKey, modifiers);
    if (!wanted)
        return GrabResult::unavailable;
    numLockMask = wanted->numLock;
    for (const auto& [otherId, other] : grabs) {
        // The server would let this client grab the same combination twice; a second action on it
        // could never fire, so it is refused like a combination another program holds.
        if (other.keycode == wanted->keycode && other.modifiers == wanted->modifiers)
            return GrabResult::unavailable;
    }
    Grab taken;
    taken.keycode = wanted->keycode;
    taken.modifiers = wanted->modifiers;
    bool refused = false;
    std::tie(taken.variants, refused) = grabVariants(*wanted);
    if (refused) {
        release(taken);
        xcb_flush(X11Connection::connection());
        return GrabResult::heldElsewhere;
    }
    grabs.emplace(id, std::move(taken));
    return GrabResult::taken;
}

bool X11KeyGrabber::isHeldElsewhere(quint32 virtualKey, Qt::KeyboardModifiers modifiers)
{
    const std::optional<Wanted> wanted = wantedFor(virtualKey, modifiers);
    if (!wanted)
        return false;
    for (const auto& [id, grab] : grabs) {
        if (grab.keycode == wanted->keycode && grab.modifiers == wanted->modifiers)
            return false;
    }
    Grab probe;
    probe.keycode = wanted->keycode;
    probe.modifiers = wanted->modifiers;
    bool refused = false;
    std::tie(probe.variants, refused) = grabVariants(*wanted);
    release(probe);
    xcb_flush(X11Connection::connection());
    return refused;
}

void X11KeyGrabber::ungrab(int id)
{
    const auto it = grabs.find(id);
    if (it == grabs.end())
        return;
    release(it->second);
    grabs.erase(it);
    if (xcb_connection_t* c = X11Connection::connection())
        xcb_flush(c);
}

bool X11KeyGrabber::isGrabbed(int id) const
{
    return grabs.count(id) > 0;
}

void X11KeyGrabber::release(const Grab& grab)
{
    xcb_connection_t* c = X11Connection::connection();
    if (!c)
        return;
    const xcb_window_t root = X11Connection::rootWindow();
    // Only this client's own grabs are released; another program's grab of the same keys stays.
    for (uint16_t lock : grab.variants)
        xcb_ungrab_key(c, grab.keycode, root, grab.modifiers | lock);
}

void X11KeyGrabber::resyncKeys()
{
    if (const std::optional<std::array<uint8_t, 32>> keymap = X11Keyboard::keysDown())
        tracker.resync(*keymap);
}

bool X11KeyGrabber::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || grabs.empty())
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7f;
    switch (type) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
        return keyEvent(type, event);
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT:
        // The keyboard moved to or from a window of ours (a grab began or ended, the user clicked
        // elsewhere): keys may have gone up where this client could not see them.
        resyncKeys();
        return false;
    case XCB_KEYMAP_NOTIFY: {
        const auto* notify = reinterpret_cast<const xcb_keymap_notify_event_t*>(event);
        // The event leaves out the first byte (keycodes 0 to 7, which no key has).
        std::array<uint8_t, 32> keymap {};
        std::memcpy(keymap.data() + 1, notify->keys, sizeof(notify->keys));
        tracker.resync(keymap);
        return false;
    }
    default:
        return false;
    }
}

bool X11KeyGrabber::keyEvent(uint8_t type, const void* event)
{
    const auto* key = static_cast<const xcb_key_press_event_t*>(event);
    if (type == XCB_KEY_RELEASE) {
        tracker.release(key->detail, key->time);
        // A release of a grabbed key on the root window belongs to the grab; anywhere else it is
        // the focused window's.
        return key->event == X11Connection::rootWindow()
            && std::any_of(grabs.begin(), grabs.end(),
                [&](const auto& entry) { return entry.second.keycode == key->detail; });
    }
    const bool fresh = tracker.press(key->detail, key->time);
    if (key->event != X11Connection::rootWindow())
        return false;
    constexpr uint16_t relevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_2
        | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;
    const auto state = static_cast<uint16_t>(key->state & relevant & ~numLockMask);
    for (const auto& [id, grab] : grabs) {
        if (grab.keycode != key->detail || grab.modifiers != state)
            continue;
        // A held key repeats its press; only a new press counts.
        if (fresh)
            deliverPress(id, SystemUptime::seconds());
        return true;
    }
    return false;
}
