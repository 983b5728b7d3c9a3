#include "X11DisplayPower.h"

#include "X11Connection.h"

#include <xcb/dpms.h>
#include <xcb/xcb.h>

namespace X11DisplayPower {

bool asleep()
{
    xcb_connection_t* c = X11Connection::connection();
    if (!c || !X11Connection::hasExtension("DPMS"))
        return false;
    const X11Connection::Reply<xcb_dpms_info_reply_t> info(xcb_dpms_info_reply(c, xcb_dpms_info(c), nullptr));
    return info && info->state && info->power_level != XCB_DPMS_DPMS_MODE_ON;
}

} // namespace X11DisplayPower
