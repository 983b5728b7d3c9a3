#include "X11TrayColors.h"

#include "X11Connection.h"

#include <QByteArray>

#include <xcb/xcb.h>

namespace X11TrayColors {

std::optional<QColor> foreground()
{
    xcb_connection_t* connection = X11Connection::connection();
    if (!connection)
        return std::nullopt;
    // The tray of the default screen is the owner of "_NET_SYSTEM_TRAY_S<screen>".
    const uint32_t selection = X11Connection::atom("_NET_SYSTEM_TRAY_S0");
    const uint32_t colors = X11Connection::atom("_NET_SYSTEM_TRAY_COLORS");
    if (!selection || !colors)
        return std::nullopt;
    const X11Connection::Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return std::nullopt;
    const X11Connection::Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(connection,
        xcb_get_property(connection, false, owner->owner, colors, XCB_ATOM_CARDINAL, 0, 12), nullptr));
    // Twelve cardinals: red, green and blue (16 bits each) of the normal, error, warning and
    // success colours; the first three are the one for ordinary icons.
    if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) < 12)
        return std::nullopt;
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(property.get()));
    const auto channel = [](uint32_t value) { return static_cast<int>((value & 0xFFFF) >> 8); };
    return QColor(channel(values[0]), channel(values[1]), channel(values[2]));
}

} // namespace X11TrayColors
