#include "X11Connection.h"

#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace X11Connection {

void FreeDeleter::operator()(void* pointer) const
{
    std::free(pointer);
}

xcb_connection_t* connection()
{
    auto* app = qGuiApp;
    if (!app)
        return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

bool isAvailable()
{
    return connection() != nullptr;
}

uint32_t rootWindow()
{
    // The root window never changes while the connection lives; it is asked for on every key event.
    static std::atomic<uint32_t> known { 0 };
    if (const uint32_t root = known.load())
        return root;
    xcb_connection_t* c = connection();
    if (!c)
        return 0;
    uint32_t root = 0;
    // Qt knows which screen of the display is the default one; ask it rather than assume screen 0.
    if (QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface()) {
        if (void* resource = native->nativeResourceForIntegration(QByteArrayLiteral("rootwindow")))
            root = static_cast<uint32_t>(reinterpret_cast<quintptr>(resource));
    }
    if (root == 0) {
        const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
        root = screens.rem > 0 ? screens.data->root : 0;
    }
    known = root;
    return root;
}

uint32_t atom(const char* name)
{
    static QMutex mutex;
    static QHash<QByteArray, uint32_t> atoms;
    const QByteArray key(name);
    {
        QMutexLocker lock(&mutex);
        if (auto it = atoms.constFind(key); it != atoms.constEnd())
            return it.value();
    }
    xcb_connection_t* c = connection();
    if (!c)
        return 0;
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    if (!reply)
        return 0;
    QMutexLocker lock(&mutex);
    atoms.insert(key, reply->atom);
    return reply->atom;
}

QByteArray atomName(uint32_t atom)
{
    xcb_connection_t* c = connection();
    if (!c || atom == 0)
        return {};
    const Reply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
    if (!reply)
        return {};
    return QByteArray(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

void sync()
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    // A round trip: its reply comes only after everything sent before it has been handled.
    Reply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void flush()
{
    if (xcb_connection_t* c = connection())
        xcb_flush(c);
}

bool hasExtension(const char* name)
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const Reply<xcb_query_extension_reply_t> reply(xcb_query_extension_reply(
        c, xcb_query_extension(c, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply && reply->present;
}

bool selectionHasOwner(const char* selection)
{
    xcb_connection_t* c = connection();
    const uint32_t name = atom(selection);
    if (!c || name == 0)
        return false;
    const Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, name), nullptr));
    return reply && reply->owner != XCB_NONE;
}

} // namespace X11Connection
