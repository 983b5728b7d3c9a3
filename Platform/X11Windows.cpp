/*
 * Looks up windows and their processes one question at a time, and asks the window manager to
 * activate or restack them. Reads go through property(), which blocks for one round trip and gives
 * nothing on a wrong type or format; cardinal() takes a single number from it. Changes are client
 * messages sent to the root window, and their result is not waited for: true means only that the
 * request was sent. Process names and program files come from /proc and do not involve the X
 * server.
 */
#include "X11Windows.h"

#include "X11Connection.h"

#include <QFile>
#include <QFileInfo>

#include <xcb/xcb.h>

#include <cstring>

namespace X11Windows {

namespace {

using X11Connection::Reply;

// The whole value of a window property, or none when the window lacks it or it has another type.
std::optional<QByteArray> property(quint64 window, const char* name, uint32_t type, uint8_t format)
{
    xcb_connection_t* c = X11Connection::connection();
    const uint32_t atom = X11Connection::atom(name);
    if (!c || !atom || window == 0)
        return std::nullopt;
    // Properties of interest are short; a megabyte covers any title.
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, static_cast<xcb_window_t>(window), atom, type, 0, 1u << 18), nullptr));
    // For a property of another type the server still replies, with the actual type and no data,
    // so a reply alone does not prove a match.
    if (!reply || reply->type != type || reply->format != format)
        return std::nullopt;
    const int length = xcb_get_property_value_length(reply.get());
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
}

// The first 32-bit number of a property. The type is a parameter because window IDs are stored in
// the same way under a type of their own.
std::optional<uint32_t> cardinal(quint64 window, const char* name, uint32_t type)
{
    const std::optional<QByteArray> value = property(window, name, type, 32);
    if (!value || value->size() < 4)
        return std::nullopt;
    uint32_t number = 0;
    std::memcpy(&number, value->constData(), 4);
    return number;
}

} // namespace

std::optional<quint64> activeWindow()
{
    // A window manager may write 0 here to say that no window is active, so 0 counts as none.
    const auto window = cardinal(X11Connection::rootWindow(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    if (!window || *window == 0)
        return std::nullopt;
    return *window;
}

QList<quint64> stackingOrder()
{
    QList<quint64> windows;
    const std::optional<QByteArray> value
        = property(X11Connection::rootWindow(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW, 32);
    if (!value)
        return windows;
    // The pointer looks into `value`, which has to outlive the loop. Its size is in bytes, four to
    // an ID.
    const auto* ids = reinterpret_cast<const uint32_t*>(value->constData());
    for (qsizetype i = 0; i < value->size() / 4; ++i)
        windows.append(ids[i]);
    return windows;
}

std::optional<QString> title(quint64 window)
{
    // A name that is present but empty still wins, and gives an empty title rather than a look at
    // WM_NAME.
    if (const auto name = property(window, "_NET_WM_NAME", X11Connection::atom("UTF8_STRING"), 8))
        return QString::fromUtf8(*name);
    if (const auto name = property(window, "WM_NAME", XCB_ATOM_STRING, 8))
        return QString::fromLatin1(*name);
    // Some programs set WM_NAME as UTF-8 text.
    if (const auto name = property(window, "WM_NAME", X11Connection::atom("UTF8_STRING"), 8))
        return QString::fromUtf8(*name);
    return std::nullopt;
}

std::optional<qint64> processID(quint64 window)
{
    const auto pid = cardinal(window, "_NET_WM_PID", XCB_ATOM_CARDINAL);
    if (!pid || *pid == 0)
        return std::nullopt;
    return static_cast<qint64>(*pid);
}

std::optional<WindowClass> windowClass(quint64 window)
{
    const std::optional<QByteArray> value = property(window, "WM_CLASS", XCB_ATOM_STRING, 8);
    if (!value)
        return std::nullopt;
    // Two texts, each ended by a zero byte.
    const QList<QByteArray> parts = value->split('\0');
    WindowClass names;
    names.instance = QString::fromLocal8Bit(parts.value(0));
    names.className = QString::fromLocal8Bit(parts.value(1));
    // One name is enough; the other may then be empty, and callers have to allow for that.
    if (names.instance.isEmpty() && names.className.isEmpty())
        return std::nullopt;
    return names;
}

std::optional<quint64> focusedWindow(qint64 pid)
{
    // The active window is tried first, which also settles the case of a process with several
    // windows. A window without a process ID compares unequal to any pid.
    if (const auto active = activeWindow(); active && processID(*active) == pid)
        return active;
    const QList<quint64> windows = stackingOrder();
    // Backwards, since the list runs from bottom to top: of windows 10, 20 and 30, where 10 and 20
    // belong to the process, 20 is returned. Each step costs a round trip.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        if (processID(*it) == pid)
            return *it;
    }
    return std::nullopt;
}

bool activate(quint64 window)
{
    xcb_connection_t* c = X11Connection::connection();
    const uint32_t atom = X11Connection::atom("_NET_ACTIVE_WINDOW");
    if (!c || !atom || window == 0)
        return false;
    // Starts zeroed, so the data fields not set below go out as 0.
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window);
    message.type = atom;
    message.data.data32[0] = 2; // source: a pager, on the user's behalf
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = 0;
    xcb_send_event(c, 0, X11Connection::rootWindow(),
        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&message));
    // Requests are buffered on this side; without the flush the message could wait until something
    // else is sent.
    xcb_flush(c);
    return true;
}

bool restackBelow(quint64 window, std::optional<quint64> sibling)
{
    xcb_connection_t* c = X11Connection::connection();
    const uint32_t atom = X11Connection::atom("_NET_RESTACK_WINDOW");
    if (!c || !atom || window == 0)
        return false;
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window);
    message.type = atom;
    message.data.data32[0] = 2; // source: a pager
    message.data.data32[1] = sibling ? static_cast<uint32_t>(*sibling) : XCB_NONE;
    // With a sibling the window goes directly under it. Without one, "above" and no sibling mean
    // the top of the stack, which is what raise() relies on.
    message.data.data32[2] = sibling ? XCB_STACK_MODE_BELOW : XCB_STACK_MODE_ABOVE;
    xcb_send_event(c, 0, X11Connection::rootWindow(),
        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    return true;
}

bool raise(quint64 window)
{
    return restackBelow(window, std::nullopt);
}

std::optional<QString> executablePath(qint64 pid)
{
    // The link target comes back empty when the process has ended or its link may not be read, as
    // is usual for another user's process.
    const QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    if (target.isEmpty())
        return std::nullopt;
    return target;
}

std::optional<QString> processName(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The kernel ends the name with a newline, which trimmed() removes.
    const QString name = QString::fromLocal8Bit(file.readAll()).trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

} // namespace X11Windows
