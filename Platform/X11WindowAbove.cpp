/*
 * Adds the "above" state to a window or removes it, and reads it back, by way of the _NET_WM_STATE
 * property. Which path a change takes depends on whether the widget is visible: a visible window's
 * change is a request to the window manager, a hidden one's property is rewritten directly. Since
 * a request is answered later, isAbove() may still give the old state right after set().
 */
#include "X11WindowAbove.h"

#include "X11Connection.h"

#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <vector>

namespace X11WindowAbove {

namespace {

constexpr uint32_t netWmStateRemove = 0;
constexpr uint32_t netWmStateAdd = 1;

// Gives an empty list when the property is missing or has another type, so callers need no error
// path. The reply's length is in bytes: 8 bytes make two atoms.
std::vector<xcb_atom_t> stateAtoms(xcb_connection_t* c, xcb_window_t window, xcb_atom_t stateAtom)
{
    std::vector<xcb_atom_t> atoms;
    const X11Connection::Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, stateAtom, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        atoms.assign(data, data + xcb_get_property_value_length(reply.get()) / sizeof(xcb_atom_t));
    }
    return atoms;
}

} // namespace

void set(QWidget* widget, bool above)
{
    xcb_connection_t* c = X11Connection::connection();
    if (!c || !widget)
        return;
    // winId() creates the native window if there is none yet, so a widget can be given its state
    // before it is first shown.
    const auto id = static_cast<xcb_window_t>(widget->winId());
    const xcb_atom_t state = X11Connection::atom("_NET_WM_STATE");
    const xcb_atom_t aboveAtom = X11Connection::atom("_NET_WM_STATE_ABOVE");
    if (!id || !state || !aboveAtom)
        return;
    if (widget->isVisible()) {
        // A mapped window's state belongs to the window manager: ask it.
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = state;
        message.data.data32[0] = above ? netWmStateAdd : netWmStateRemove;
        message.data.data32[1] = aboveAtom;
        message.data.data32[3] = 1; // a normal application
        // The two substructure masks on the root window are what route the message to the window
        // manager.
        xcb_send_event(c, 0, X11Connection::rootWindow(),
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&message));
    } else {
        // The property is replaced as a whole, so the other states are read first and written
        // back. Removing the atom before adding it keeps it from appearing twice when set() is
        // repeated.
        std::vector<xcb_atom_t> atoms = stateAtoms(c, id, state);
        atoms.erase(std::remove(atoms.begin(), atoms.end(), aboveAtom), atoms.end());
        if (above)
            atoms.push_back(aboveAtom);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
            static_cast<uint32_t>(atoms.size()), atoms.data());
    }
    xcb_flush(c);
}

bool isAbove(QWidget* widget)
{
    xcb_connection_t* c = X11Connection::connection();
    // Without a window handle the answer is false, and the winId() call below is not reached, so
    // asking does not create a native window.
    if (!c || !widget || !widget->windowHandle())
        return false;
    const xcb_atom_t state = X11Connection::atom("_NET_WM_STATE");
    const xcb_atom_t aboveAtom = X11Connection::atom("_NET_WM_STATE_ABOVE");
    const std::vector<xcb_atom_t> atoms = stateAtoms(c, static_cast<xcb_window_t>(widget->winId()), state);
    return std::find(atoms.begin(), atoms.end(), aboveAtom) != atoms.end();
}

} // namespace X11WindowAbove
