#include "X11KeyGrabber.h"

#include "KeyPositions.h"
#include "Log.h"
#include "SystemUptime.h"
#include "X11Connection.h"
#include "X11Keyboard.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

#include <vector>

X11KeyGrabber::X11KeyGrabber()
{
    if (auto* app = QCoreApplication::instance())
        app->installNativeEventFilter(this);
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

bool X11KeyGrabber::grab(int id, quint32 virtualKey, Qt::KeyboardModifiers modifiers)
{
    ungrab(id);
    xcb_connection_t* c = X11Connection::connection();
    const auto keycode = KeyPositions::xKeycode(virtualKey);
    if (!c || !keycode)
        return false;
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (*keycode < setup->min_keycode || *keycode > setup->max_keycode)
        return false;

    const X11Keyboard::ModifierMasks masks = X11Keyboard::modifierMasks();
    numLockMask = masks.numLock;
    Grab wanted;
    wanted.keycode = static_cast<uint8_t>(*keycode);
    wanted.modifiers = X11Keyboard::stateFor(modifiers, masks);
    for (const auto& [otherId, other] : grabs) {
        // The server would let this client grab the same combination twice; a second action on it
        // could never fire, so it is refused like a combination another program holds.
        if (other.keycode == wanted.keycode && other.modifiers == wanted.modifiers)
            return false;
    }

    // The press arrives with the lock keys' state mixed in, so each lock state needs its own grab.
    const std::set<uint16_t> lockStates { 0, XCB_MOD_MASK_LOCK, masks.numLock,
        static_cast<uint16_t>(XCB_MOD_MASK_LOCK | masks.numLock) };
    const xcb_window_t root = X11Connection::rootWindow();
    std::vector<std::pair<uint16_t, xcb_void_cookie_t>> cookies;
    for (uint16_t lock : lockStates) {
        // owner_events false: the press goes to the root window even while one of this
        // application's own windows has the focus, so a shortcut never turns into a typed key.
        cookies.emplace_back(lock,
            xcb_grab_key_checked(c, 0, root, wanted.modifiers | lock, wanted.keycode, XCB_GRAB_MODE_ASYNC,
                XCB_GRAB_MODE_ASYNC));
    }
    bool refused = false;
    for (const auto& [lock, cookie] : cookies) {
        const X11Connection::Reply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
        if (error)
            refused = true;
        else
            wanted.variants.insert(lock);
    }
    if (refused) {
        release(wanted);
        xcb_flush(c);
        return false;
    }
    grabs.emplace(id, std::move(wanted));
    return true;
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

bool X11KeyGrabber::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || grabs.empty())
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    if (key->event != X11Connection::rootWindow())
        return false;

    if (type == XCB_KEY_RELEASE)
        return keysDown.erase(key->detail) > 0;

    constexpr uint16_t relevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_2
        | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;
    const auto state = static_cast<uint16_t>(key->state & relevant & ~numLockMask);
    for (const auto& [id, grab] : grabs) {
        if (grab.keycode != key->detail || grab.modifiers != state)
            continue;
        // A held key repeats its press; only the first one counts.
        if (!keysDown.insert(key->detail).second)
            return true;
        deliverPress(id, SystemUptime::seconds());
        return true;
    }
    return false;
}
