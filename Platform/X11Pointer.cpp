/*
 * Moves and reads the pointer through the X11Connection connection, converting between the root
 * window's device pixels and Qt's scaled coordinates with the factor of the screen concerned. Each
 * query blocks for the server's reply, and a missing connection or reply becomes nullopt or false;
 * warp() only sends and flushes. No result is kept between calls.
 */
#include "X11Pointer.h"

#include "X11Connection.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtGui/private/qhighdpiscaling_p.h>

#include <xcb/xcb.h>

#include <cmath>

namespace X11Pointer {

void warp(const QPointF& position)
{
    xcb_connection_t* c = X11Connection::connection();
    if (!c)
        return;
    QScreen* screen = QGuiApplication::screenAt(position.toPoint());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // A position outside every screen is converted with the primary screen's scaling; with no
    // screen at all it is taken as device pixels.
    const QPointF native = screen ? QHighDpi::toNativePixels(position, screen) : position;
    // No source window makes the move unconditional, and the root as destination makes the
    // coordinates absolute. Rounding down picks the pixel containing the point, also left of the
    // origin: 150.75 gives 150, -0.5 gives -1.
    xcb_warp_pointer(c, XCB_WINDOW_NONE, X11Connection::rootWindow(), 0, 0, 0, 0,
        static_cast<int16_t>(std::floor(native.x())), static_cast<int16_t>(std::floor(native.y())));
    xcb_flush(c);
}

std::optional<QPointF> position()
{
    xcb_connection_t* c = X11Connection::connection();
    if (!c)
        return std::nullopt;
    X11Connection::Reply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, X11Connection::rootWindow()), nullptr));
    if (!reply)
        return std::nullopt;
    const QPointF native(reply->root_x, reply->root_y);
    // Screens are compared in device pixels because the scale to undo is known only once the
    // screen is found. At scale 2 on a screen at the origin, 301 becomes 150.5.
    for (QScreen* screen : QGuiApplication::screens()) {
        if (QHighDpi::toNativePixels(screen->geometry(), screen).contains(native.toPoint()))
            return QHighDpi::fromNativePixels(native, screen);
    }
    QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? QHighDpi::fromNativePixels(native, primary) : native;
}

std::optional<State> state()
{
    xcb_connection_t* c = X11Connection::connection();
    if (!c)
        return std::nullopt;
    X11Connection::Reply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, X11Connection::rootWindow()), nullptr));
    if (!reply)
        return std::nullopt;
    State state;
    // The reply packs modifiers and pressed buttons into one mask. Alt is read as Mod1, its usual
    // place in the modifier map.
    state.control = reply->mask & XCB_MOD_MASK_CONTROL;
    state.shift = reply->mask & XCB_MOD_MASK_SHIFT;
    state.alt = reply->mask & XCB_MOD_MASK_1;
    state.anyButton = reply->mask
        & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 | XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5);
    return state;
}

bool compositorRunning()
{
    xcb_connection_t* c = X11Connection::connection();
    if (!c)
        return false;
    const int screen = 0;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    const uint32_t atom = X11Connection::atom(name.constData());
    if (!atom)
        return false;
    X11Connection::Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom), nullptr));
    // The server clears a selection when its owner's connection ends, so a compositor that crashed
    // no longer counts.
    return reply && reply->owner != XCB_WINDOW_NONE;
}

} // namespace X11Pointer
