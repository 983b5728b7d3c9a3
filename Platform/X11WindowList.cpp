/*
 * Reads the window manager's stacking list and builds a description of each window, topmost first,
 * and can also work out the frame of a single window. Requests and answers are kept apart:
 * askAll() sends a window's requests and returns their cookies, and value() and frameFrom()
 * collect the answers later. That way the waiting time hardly grows with the number of windows. In
 * return, each cookie has to be collected once, even when its answer is of no use. Process IDs
 * still missing at the end are asked of the X server in a second batch.
 */
#include "X11WindowList.h"

#include "X11Connection.h"

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cstring>
#include <vector>

namespace X11WindowList {

namespace {

using X11Connection::Reply;

// Sends the request without waiting. The limit counts 32-bit units whatever the property's format:
// 1 is 4 bytes, 1 << 16 is 256 KiB.
xcb_get_property_cookie_t ask(
    xcb_connection_t* c, xcb_window_t window, const char* name, uint32_t type, uint32_t longs)
{
    return xcb_get_property(c, 0, window, X11Connection::atom(name), type, 0, longs);
}

// The value of a property reply of that type and format; none otherwise.
std::optional<QByteArray> value(
    xcb_connection_t* c, xcb_get_property_cookie_t cookie, uint32_t type, uint8_t format)
{
    // Waits for the answer and uses up the cookie, so a cookie can be passed here only once. A
    // failed request, as for a window that has been closed, gives a null reply and so no value.
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->type != type || reply->format != format)
        return std::nullopt;
    // The bytes are copied because the reply is freed on return.
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
        xcb_get_property_value_length(reply.get()));
}

// Turns the bytes of a format 32 property into numbers, 8 bytes into two. A missing property and
// an empty one both give an empty list, so callers test only for emptiness.
std::vector<uint32_t> numbers(const std::optional<QByteArray>& bytes)
{
    std::vector<uint32_t> list;
    if (!bytes)
        return list;
    list.resize(static_cast<size_t>(bytes->size()) / 4);
    if (!list.empty())
        std::memcpy(list.data(), bytes->constData(), list.size() * 4);
    return list;
}

// The pending answers for one window. A field added here has to be collected both in windows() and
// in frameOf(), or its reply stays queued in the connection.
struct Cookies {
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t position;
    xcb_get_property_cookie_t extents, state, desktop, type, pid, netName, name, utf8Name, windowClass,
        opacity;
};

Cookies askAll(xcb_connection_t* c, xcb_window_t root, xcb_window_t window)
{
    const uint32_t utf8 = X11Connection::atom("UTF8_STRING");
    Cookies k;
    k.attributes = xcb_get_window_attributes(c, window);
    k.geometry = xcb_get_geometry(c, window);
    // The window's own corner (0, 0) in root coordinates. The geometry's x and y would not do, as
    // they are relative to the parent, which is often the window manager's frame.
    k.position = xcb_translate_coordinates(c, window, root, 0, 0);
    k.extents = ask(c, window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, 4);
    k.state = ask(c, window, "_NET_WM_STATE", XCB_ATOM_ATOM, 64);
    k.desktop = ask(c, window, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL, 1);
    k.type = ask(c, window, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM, 16);
    k.pid = ask(c, window, "_NET_WM_PID", XCB_ATOM_CARDINAL, 1);
    k.netName = ask(c, window, "_NET_WM_NAME", utf8, 1u << 16);
    k.name = ask(c, window, "WM_NAME", XCB_ATOM_STRING, 1u << 16);
    // WM_NAME is asked for under two types because the server returns no data when the requested
    // type differs from the stored one.
    k.utf8Name = ask(c, window, "WM_NAME", utf8, 1u << 16);
    k.windowClass = ask(c, window, "WM_CLASS", XCB_ATOM_STRING, 1024);
    k.opacity = ask(c, window, "_NET_WM_WINDOW_OPACITY", XCB_ATOM_CARDINAL, 1);
    return k;
}

// Collects the geometry and position cookies, both of them before either is checked, so that a
// failure leaves neither behind. `client` is written only on success.
std::optional<QRect> frameFrom(
    xcb_connection_t* c, const Cookies& k, const std::vector<uint32_t>& extents, QRect* client = nullptr)
{
    const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, k.geometry, nullptr));
    const Reply<xcb_translate_coordinates_reply_t> position(
        xcb_translate_coordinates_reply(c, k.position, nullptr));
    if (!geometry || !position)
        return std::nullopt;
    QRect frame(position->dst_x, position->dst_y, geometry->width, geometry->height);
    if (client)
        *client = frame;
    // The property's order is left, right, top, bottom. A client of 800 × 600 at (100, 100) with
    // extents 1, 1, 24, 1 gets a frame of 802 × 625 at (99, 76). Without four values the frame
    // equals the client area.
    if (extents.size() == 4) {
        const int left = int(extents[0]), right = int(extents[1]), top = int(extents[2]),
                  bottom = int(extents[3]);
        frame.adjust(-left, -top, right, bottom);
    }
    return frame;
}

} // namespace

// Programs that do not name their process (_NET_WM_PID) still have one: the X server knows the
// local client that made the window.
static void fillMissingProcessIDs(xcb_connection_t* c, QList<DesktopWindow>& list)
{
    // Pairs a position in the list with its request, so the list must not be reordered or resized
    // between the two loops. All the requests go out before the first wait.
    std::vector<std::pair<qsizetype, xcb_res_query_client_ids_cookie_t>> asked;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].pid)
            continue;
        xcb_res_client_id_spec_t spec { static_cast<uint32_t>(list[i].window),
            XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID };
        asked.emplace_back(i, xcb_res_query_client_ids(c, 1, &spec));
    }
    for (const auto& [index, cookie] : asked) {
        const Reply<xcb_res_query_client_ids_reply_t> reply(
            xcb_res_query_client_ids_reply(c, cookie, nullptr));
        if (!reply)
            continue;
        // A reply may hold several identifiers, so those of another kind or without a value are
        // skipped. If none fits, the pid stays unset.
        for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem;
             xcb_res_client_id_value_next(&it)) {
            if (!(it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)
                || xcb_res_client_id_value_value_length(it.data) < 1)
                continue;
            const uint32_t pid = *xcb_res_client_id_value_value(it.data);
            if (pid != 0)
                list[index].pid = pid;
        }
    }
}

QList<DesktopWindow> windows()
{
    QList<DesktopWindow> list;
    xcb_connection_t* c = X11Connection::connection();
    if (!c)
        return list;
    const xcb_window_t root = X11Connection::rootWindow();
    const auto stackingCookie = ask(c, root, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW, 1u << 16);
    const auto currentCookie = ask(c, root, "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL, 1);
    const std::vector<uint32_t> stacking = numbers(value(c, stackingCookie, XCB_ATOM_WINDOW, 32));
    const std::vector<uint32_t> current = numbers(value(c, currentCookie, XCB_ATOM_CARDINAL, 32));

    // Every request goes out before the first answer is read: one wait for the whole list.
    std::vector<Cookies> cookies;
    cookies.reserve(stacking.size());
    // Walks from the end because the property lists the bottom window first. The reading loop
    // below has to walk the same way, since `index` pairs its windows with these cookies.
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it)
        cookies.push_back(askAll(c, root, *it));

    const uint32_t utf8 = X11Connection::atom("UTF8_STRING");
    const uint32_t hiddenAtom = X11Connection::atom("_NET_WM_STATE_HIDDEN");
    size_t index = 0;
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it, ++index) {
        const Cookies& k = cookies[index];
        DesktopWindow window;
        window.window = *it;
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, k.attributes, nullptr));
        window.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        const std::vector<uint32_t> extents = numbers(value(c, k.extents, XCB_ATOM_CARDINAL, 32));
        const std::optional<QRect> frame = frameFrom(c, k, extents, &window.client);
        for (uint32_t atom : numbers(value(c, k.state, XCB_ATOM_ATOM, 32)))
            window.hidden = window.hidden || atom == hiddenAtom;
        const std::vector<uint32_t> desktop = numbers(value(c, k.desktop, XCB_ATOM_CARDINAL, 32));
        // 0xffffffff marks a window shown on all desktops. If either number is missing, the
        // default of true stands.
        if (!desktop.empty() && !current.empty())
            window.onCurrentDesktop = desktop.front() == 0xffffffffu || desktop.front() == current.front();
        for (uint32_t atom : numbers(value(c, k.type, XCB_ATOM_ATOM, 32)))
            window.types.append(X11Connection::atomName(atom));
        const std::vector<uint32_t> pid = numbers(value(c, k.pid, XCB_ATOM_CARDINAL, 32));
        if (!pid.empty() && pid.front() != 0)
            window.pid = pid.front();
        // All three names are collected before one is chosen, as skipping a reply would leave it
        // queued.
        const std::optional<QByteArray> netName = value(c, k.netName, utf8, 8);
        const std::optional<QByteArray> name = value(c, k.name, XCB_ATOM_STRING, 8);
        const std::optional<QByteArray> utf8Name = value(c, k.utf8Name, utf8, 8);
        if (netName)
            window.title = QString::fromUtf8(*netName);
        else if (name)
            window.title = QString::fromLatin1(*name);
        else if (utf8Name)
            window.title = QString::fromUtf8(*utf8Name);
        if (const std::optional<QByteArray> classes = value(c, k.windowClass, XCB_ATOM_STRING, 8)) {
            // "firefox", zero, "Firefox", zero splits into three parts, the last one empty.
            // value() gives an empty text for a part that is not there, so a malformed property
            // leaves the field unset.
            const QList<QByteArray> parts = classes->split('\0');
            if (!parts.value(0).isEmpty())
                window.instance = QString::fromLocal8Bit(parts.value(0));
            if (!parts.value(1).isEmpty())
                window.className = QString::fromLocal8Bit(parts.value(1));
        }
        const std::vector<uint32_t> opacity = numbers(value(c, k.opacity, XCB_ATOM_CARDINAL, 32));
        // Scales the full 32-bit range to 0 … 1: 0x80000000 becomes about 0.5. A window without
        // the property keeps no opacity rather than 1.
        if (!opacity.empty())
            window.opacity = double(opacity.front()) / double(0xffffffffu);
        // This check comes after the other reads on purpose: leaving the loop earlier would
        // abandon the rest of this window's cookies.
        if (!frame)
            continue; // gone while the list was read
        window.frame = *frame;
        list.append(window);
    }
    fillMissingProcessIDs(c, list);
    return list;
}

// Sends the same full set of requests as windows() so that frameFrom() can be shared, though only
// the geometry, position and extents are used.
std::optional<QRect> frameOf(quint64 window)
{
    xcb_connection_t* c = X11Connection::connection();
    if (!c || window == 0)
        return std::nullopt;
    const Cookies k = askAll(c, X11Connection::rootWindow(), static_cast<xcb_window_t>(window));
    const std::vector<uint32_t> extents = numbers(value(c, k.extents, XCB_ATOM_CARDINAL, 32));
    const std::optional<QRect> frame = frameFrom(c, k, extents);
    // The other answers are not needed; collect them so that nothing is left waiting.
    for (const auto& cookie :
        { k.state, k.desktop, k.type, k.pid, k.netName, k.name, k.utf8Name, k.windowClass, k.opacity })
        std::free(xcb_get_property_reply(c, cookie, nullptr));
    std::free(xcb_get_window_attributes_reply(c, k.attributes, nullptr));
    return frame;
}

} // namespace X11WindowList
