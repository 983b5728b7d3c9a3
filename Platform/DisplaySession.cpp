/*
 * Answers from the environment and, for X, from one trial connection.
 */
#include "DisplaySession.h"

#include <QByteArray>
#include <QtGlobal>

#include <xcb/xcb.h>

namespace DisplaySession {

bool isXServerReachable()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, so the error code decides, and that object
    // needs disconnecting too.
    const bool reachable = connection && xcb_connection_has_error(connection) == 0;
    if (connection)
        xcb_disconnect(connection);
    return reachable;
}

bool isWaylandSession()
{
    return qgetenv("XDG_SESSION_TYPE").trimmed().toLower() == "wayland"
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace DisplaySession
