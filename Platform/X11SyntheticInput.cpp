/*
 * Plays wheel turns, pointer moves and key strokes into the X server through XTest, reads the
 * state of a key, and passes window focus on to X11Windows. One static object serves all callers
 * of shared(). The sending methods follow one path: fetch the connection, check that the extension
 * is present, queue fake events, then sync. They return false before anything is queued when a
 * precondition fails, so true means the events were sent, not that a program acted on them.
 */
#include "X11SyntheticInput.h"

#include "KeyPositions.h"
#include "X11Connection.h"
#include "X11Windows.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <vector>

namespace {

// The left-hand modifier keys by place on the keyboard (evdev codes).
constexpr int evdevLeftCtrl = 29, evdevLeftShift = 42, evdevLeftAlt = 56, evdevLeftMeta = 125;

// The extension data belongs to the connection's cache, so it must not be freed here.
bool xtestPresent(xcb_connection_t* c)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_test_id);
    return extension && extension->present;
}

// Only queues the request, so the caller has to sync afterwards. The root window and coordinates
// matter to motion events alone, hence none and zeros for buttons and keys.
void fake(xcb_connection_t* c, uint8_t type, uint8_t detail)
{
    xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

} // namespace

SyntheticInput& SyntheticInput::shared()
{
    static X11SyntheticInput input;
    return input;
}

bool X11SyntheticInput::isAvailable() const
{
    xcb_connection_t* c = X11Connection::connection();
    return c && xtestPresent(c);
}

bool X11SyntheticInput::scroll(int vertical, int horizontal)
{
    xcb_connection_t* c = X11Connection::connection();
    if (!c || !xtestPresent(c))
        return false;
    // The sign picks the button and the size gives the number of clicks: vertical -3 presses and
    // releases button 4 three times, and 0 sends nothing.
    const auto turn = [c](int notches, uint8_t negativeButton, uint8_t positiveButton) {
        const uint8_t button = notches < 0 ? negativeButton : positiveButton;
        for (int i = 0; i < std::abs(notches); ++i) {
            fake(c, XCB_BUTTON_PRESS, button);
            fake(c, XCB_BUTTON_RELEASE, button);
        }
    };
    // Buttons 4 and 5 are the wheel up and down, 6 and 7 left and right.
    turn(vertical, 4, 5);
    turn(horizontal, 6, 7);
    X11Connection::sync();
    return true;
}

bool X11SyntheticInput::movePointer(const QPoint& rootPixel)
{
    xcb_connection_t* c = X11Connection::connection();
    if (!c || !xtestPresent(c))
        return false;
    // Detail 0: an absolute position on the given root window.
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, X11Connection::rootWindow(),
        static_cast<int16_t>(rootPixel.x()), static_cast<int16_t>(rootPixel.y()), 0);
    X11Connection::sync();
    return true;
}

bool X11SyntheticInput::isKeyDown(quint32 virtualKey) const
{
    xcb_connection_t* c = X11Connection::connection();
    const auto keycode = KeyPositions::xKeycode(virtualKey);
    // The server's key map is 32 bytes, one bit for each keycode 0 to 255, so a larger keycode
    // would read past its end. Keycode 38, for example, is bit 6 of byte 4.
    if (!c || !keycode || *keycode > 255)
        return false;
    const X11Connection::Reply<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
    if (!keymap)
        return false;
    // One bit per keycode, keycode 8 × i + j in bit j of byte i.
    return (keymap->keys[*keycode / 8] >> (*keycode % 8)) & 1;
}

bool X11SyntheticInput::pressKey(quint32 virtualKey, Qt::KeyboardModifiers modifiers)
{
    xcb_connection_t* c = X11Connection::connection();
    const auto keycode = KeyPositions::xKeycode(virtualKey);
    if (!c || !keycode || !xtestPresent(c))
        return false;
    // X keycodes are evdev codes plus 8, so left Ctrl, 29, is sent as 37. The list keeps the order
    // of pressing, and the release loop walks it backwards so that the modifiers enclose the key
    // like a hand-typed shortcut.
    std::vector<uint8_t> held;
    if (modifiers & Qt::ControlModifier)
        held.push_back(evdevLeftCtrl + 8);
    if (modifiers & Qt::ShiftModifier)
        held.push_back(evdevLeftShift + 8);
    if (modifiers & Qt::AltModifier)
        held.push_back(evdevLeftAlt + 8);
    if (modifiers & Qt::MetaModifier)
        held.push_back(evdevLeftMeta + 8);
    for (uint8_t modifier : held)
        fake(c, XCB_KEY_PRESS, modifier);
    fake(c, XCB_KEY_PRESS, static_cast<uint8_t>(*keycode));
    fake(c, XCB_KEY_RELEASE, static_cast<uint8_t>(*keycode));
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        fake(c, XCB_KEY_RELEASE, *it);
    X11Connection::sync();
    return true;
}

std::optional<quint64> X11SyntheticInput::activeWindow() const
{
    return X11Windows::activeWindow();
}

bool X11SyntheticInput::activateWindow(quint64 window)
{
    return X11Windows::activate(window);
}
