/*
 * Adds the skip-taskbar, skip-pager and sticky states to a window's _NET_WM_STATE by one of two
 * routes, chosen by whether Qt counts the window as visible. A hidden window has its property
 * rewritten directly; a visible one has messages sent to the root window, because the window
 * manager looks after the property once a window is mapped. Both routes leave their requests
 * queued until apply() flushes the connection.
 */
#include "X11PanelState.h"

#include "X11Connection.h"

#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <vector>

namespace X11PanelState {

namespace {

constexpr uint32_t netWmStateAdd = 1;

// Merges instead of overwriting, so states already set survive: a list holding A and skip-taskbar
// ends as A, skip-taskbar, skip-pager, sticky, without duplicates.
void addToProperty(
    xcb_connection_t* c, xcb_window_t window, xcb_atom_t stateAtom, const std::vector<xcb_atom_t>& wanted)
{
    std::vector<xcb_atom_t> atoms;
    const X11Connection::Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, stateAtom, XCB_ATOM_ATOM, 0, 1024), nullptr));
    // A property that is not set yet comes back with format 0, and the merge then starts from an
    // empty list.
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        atoms.assign(data, data + xcb_get_property_value_length(reply.get()) / sizeof(xcb_atom_t));
    }
    for (xcb_atom_t atom : wanted) {
        if (std::find(atoms.begin(), atoms.end(), atom) == atoms.end())
            atoms.push_back(atom);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, stateAtom, XCB_ATOM_ATOM, 32,
        static_cast<uint32_t>(atoms.size()), atoms.data());
}

void askWindowManager(
    xcb_connection_t* c, xcb_window_t window, xcb_atom_t stateAtom, xcb_atom_t first, xcb_atom_t second)
{
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = stateAtom;
    message.data.data32[0] = netWmStateAdd;
    message.data.data32[1] = first;
    // One message carries at most two states, and 0 means no second one; three states therefore
    // take two messages.
    message.data.data32[2] = second;
    message.data.data32[3] = 1; // a normal application
    xcb_send_event(c, 0, X11Connection::rootWindow(),
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&message));
}

} // namespace

void apply(QWindow* window)
{
    xcb_connection_t* c = X11Connection::connection();
    if (!c || !window)
        return;
    // winId() creates the native window if there is none yet, so the property has something to go
    // on before the first show.
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = X11Connection::atom("_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = X11Connection::atom("_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = X11Connection::atom("_NET_WM_STATE_SKIP_PAGER");
    const xcb_atom_t sticky = X11Connection::atom("_NET_WM_STATE_STICKY");
    if (!id || !state || !skipTaskbar || !skipPager || !sticky)
        return;
    if (window->isVisible()) {
        askWindowManager(c, id, state, skipTaskbar, skipPager);
        askWindowManager(c, id, state, sticky, 0);
    } else {
        addToProperty(c, id, state, { skipTaskbar, skipPager, sticky });
    }
    xcb_flush(c);
}

} // namespace X11PanelState
