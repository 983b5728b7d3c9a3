#include "X11KeyboardGrab.h"

#include "X11Connection.h"

#include <xcb/xcb.h>

#include <chrono>
#include <thread>

namespace X11KeyboardGrab {

namespace X11KeyboardGrabLocal {

bool grabbed = false;

} // namespace X11KeyboardGrabLocal

bool grab(quint64 window)
{
    xcb_connection_t* c = X11Connection::connection();
    if (!c || window == 0)
        return false;
    // A menu or another program may hold the keyboard for a moment (the hotkey's own key press).
    for (int attempt = 0; attempt < 10; ++attempt) {
        const X11Connection::Reply<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(c,
            xcb_grab_keyboard(c, 1, static_cast<xcb_window_t>(window), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                XCB_GRAB_MODE_ASYNC),
            nullptr));
        if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) {
            X11KeyboardGrabLocal::grabbed = true;
            return true;
        }
        // Another client's grab, or a window the server has not mapped yet: both pass quickly.
        if (!reply || (reply->status != XCB_GRAB_STATUS_ALREADY_GRABBED && reply->status != XCB_GRAB_STATUS_NOT_VIEWABLE))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void release()
{
    xcb_connection_t* c = X11Connection::connection();
    if (!c || !X11KeyboardGrabLocal::grabbed)
        return;
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    xcb_flush(c);
    X11KeyboardGrabLocal::grabbed = false;
}

bool isGrabbed()
{
    return X11KeyboardGrabLocal::grabbed;
}

} // namespace X11KeyboardGrab
