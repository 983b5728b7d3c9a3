/*
 * Answers selection requests for one dragged format in INCR pieces when its data is too big for a
 * single X request. An offer stores the bytes and the format's atom in one process-wide native
 * event filter, and a matching request starts a transfer with its own handle on the data. From
 * then on the receiver sets the pace: each time it deletes the property, the next piece is
 * written, until an empty piece and its deletion end the transfer. Events that match no offer or
 * transfer pass through to Qt. Withdrawing, expiry and XdndFinished stop new transfers but leave
 * running ones alone.
 */
#include "X11DragData.h"

#include "Log.h"
#include "X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QList>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace X11DragDataLocal {

// One receiver being handed the data piece by piece.
struct Transfer {
    // Together with the property this identifies the transfer: property events carry only a window
    // and an atom.
    xcb_window_t requestor = 0;
    xcb_atom_t property = 0;
    xcb_atom_t type = 0;
    QByteArray data;
    // Bytes already written, which is also the offset of the next piece; it stays between 0 and
    // the data's size.
    qsizetype sent = 0;
    // The empty piece that ends the transfer has been written.
    bool ended = false;
    QElapsedTimer idle;
};

constexpr qsizetype pieceSize = 512 * 1024;
// Qt's own drag source forgets a drop after ten minutes; so does this.
constexpr int offerLifetimeMs = 10 * 60 * 1000;
// Measured from the last piece written. No timer watches it: a stalled transfer is dropped when
// the next property event comes in.
constexpr qint64 transferIdleMs = 30'000;

class Responder final : public QAbstractNativeEventFilter {
public:
    // Empty means that nothing is on offer, and requests then go to Qt.
    QByteArray data;
    xcb_atom_t target = 0;
    QList<Transfer> transfers;
    QTimer expiry;

    Responder()
    {
        expiry.setSingleShot(true);
        // The lambda needs no context object because the responder is never deleted.
        QObject::connect(&expiry, &QTimer::timeout, [this] { data.clear(); });
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // The top bit marks events sent by another client with SendEvent, as XdndFinished is;
        // without masking it off, that message would match no case.
        switch (event->response_type & ~0x80) {
        case XCB_SELECTION_REQUEST:
            return request(*reinterpret_cast<xcb_selection_request_event_t*>(event));
        case XCB_PROPERTY_NOTIFY:
            return propertyChanged(*reinterpret_cast<xcb_property_notify_event_t*>(event));
        case XCB_CLIENT_MESSAGE: {
            // The receiver has what it wanted: the pieces still under way keep their own copy.
            const auto& finished = *reinterpret_cast<xcb_client_message_event_t*>(event);
            if (finished.type == X11Connection::atom("XdndFinished"))
                data.clear();
            return false;
        }
        default:
            return false;
        }
    }

private:
    // Drops within this application are left to Qt. The handle is tested first because winId()
    // would create a native window for a QWindow that has none.
    static bool isOwnWindow(xcb_window_t window)
    {
        const QList<QWindow*> windows = QGuiApplication::allWindows();
        return std::any_of(windows.begin(), windows.end(),
            [window](const QWindow* own) { return own->handle() && own->winId() == window; });
    }

    // Returning true keeps Qt from answering the same request a second time; false leaves the
    // answer to Qt.
    bool request(const xcb_selection_request_event_t& event)
    {
        if (data.isEmpty() || event.selection != X11Connection::atom("XdndSelection")
            || event.target != target || data.size() <= X11DragData::singleRequestLimit()
            || isOwnWindow(event.requestor))
            return false;
        xcb_connection_t* connection = X11Connection::connection();
        // Obsolete requestors name no property: the target stands for it.
        const xcb_atom_t property = event.property != XCB_NONE ? event.property : event.target;
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // Selected before the receiver hears of the property: its first deletion may follow at
        // once, and a missed one would leave the transfer waiting.
        xcb_change_window_attributes(connection, event.requestor, XCB_CW_EVENT_MASK, &mask);
        // INCR announces a lower bound of the size in 32 bits, so clamping a larger size is still
        // correct.
        const auto size = static_cast<uint32_t>(std::min<qsizetype>(data.size(), UINT32_MAX));
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, event.requestor, property,
            X11Connection::atom("INCR"), 32, 1, &size);

        xcb_selection_notify_event_t notify;
        std::memset(&notify, 0, sizeof notify);
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = event.time;
        notify.requestor = event.requestor;
        notify.selection = event.selection;
        notify.target = event.target;
        notify.property = property;
        xcb_send_event(connection, false, event.requestor, XCB_EVENT_MASK_NO_EVENT,
            reinterpret_cast<const char*>(&notify));
        xcb_flush(connection);

        // QByteArray shares its bytes, so this costs no copy, and clearing the offer later does
        // not touch the transfer.
        Transfer transfer { event.requestor, property, event.target, data, 0, false, {} };
        transfer.idle.start();
        transfers.append(transfer);
        qCDebug(lcPlatform, "X11DragData: %lld bytes in pieces", static_cast<long long>(data.size()));
        return true;
    }

    // Takes one step of a transfer. The deletion of the INCR announcement brings the first piece,
    // and the deletion of the empty piece brings the end.
    bool propertyChanged(const xcb_property_notify_event_t& event)
    {
        transfers.removeIf([](const Transfer& transfer) { return transfer.idle.elapsed() > transferIdleMs; });
        const auto found
            = std::find_if(transfers.begin(), transfers.end(), [&event](const Transfer& transfer) {
                  return transfer.requestor == event.window && transfer.property == event.atom;
              });
        if (found == transfers.end())
            return false;
        // Only the receiver's deletion asks for the next piece; our own writes are news to no one.
        if (event.state != XCB_PROPERTY_DELETE)
            return true;
        if (found->ended) {
            // Copied first, since erasing invalidates the iterator. The entry must also be gone
            // before stopWatching looks for other users of the window.
            const xcb_window_t window = found->requestor;
            transfers.erase(found);
            stopWatching(window);
            return true;
        }
        // With 1,200,000 bytes the pieces are 524,288, 524,288 and 151,424 bytes; the next
        // deletion finds nothing left, so a piece of 0 bytes is written and marks the end.
        const qsizetype piece = std::min(pieceSize, found->data.size() - found->sent);
        xcb_change_property(X11Connection::connection(), XCB_PROP_MODE_REPLACE, found->requestor,
            found->property, found->type, 8, static_cast<uint32_t>(piece),
            found->data.constData() + found->sent);
        xcb_flush(X11Connection::connection());
        found->sent += piece;
        found->ended = piece == 0;
        found->idle.restart();
        return true;
    }

    // The event mask covers the whole window, so it stays while another transfer goes to the same
    // one. Masks are kept per client, so the receiver's own selection of events is unaffected.
    void stopWatching(xcb_window_t window)
    {
        const bool stillUsed = std::any_of(transfers.begin(), transfers.end(),
            [window](const Transfer& transfer) { return transfer.requestor == window; });
        if (stillUsed)
            return;
        const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(X11Connection::connection(), window, XCB_CW_EVENT_MASK, &none);
        xcb_flush(X11Connection::connection());
    }
};

// Needs an existing QCoreApplication, which both callers check first.
Responder* responder()
{
    // Installed on first use and kept for the process, like the application's event filters.
    static Responder* const instance = [] {
        auto* created = new Responder;
        QCoreApplication::instance()->installNativeEventFilter(created);
        return created;
    }();
    return instance;
}

} // namespace X11DragDataLocal

namespace X11DragData {

// Replaces the previous offer; transfers already running go on with the old bytes.
void offer(const QString& mimeType, const QByteArray& data)
{
    if (!X11Connection::isAvailable() || !QCoreApplication::instance())
        return;
    X11DragDataLocal::Responder* responder = X11DragDataLocal::responder();
    responder->data = data;
    responder->target = X11Connection::atom(mimeType.toLatin1().constData());
    // Starting a running timer restarts it, so the deadline of an earlier offer cannot cut this
    // one short.
    responder->expiry.start(X11DragDataLocal::offerLifetimeMs);
}

void withdraw()
{
    if (!X11Connection::isAvailable() || !QCoreApplication::instance())
        return;
    X11DragDataLocal::responder()->data.clear();
}

// The server counts in units of four bytes: a maximum of 4,194,303 units gives 16,777,180 bytes.
// The 0 returned without a connection is not cached, as the static is initialised only past that
// check.
qsizetype singleRequestLimit()
{
    xcb_connection_t* connection = X11Connection::connection();
    if (!connection)
        return 0;
    // The request's own header (with the big-requests length) and the padding of the data take
    // up to 31 bytes of the limit.
    static const qsizetype limit = qsizetype(xcb_get_maximum_request_length(connection)) * 4 - 32;
    return limit;
}

} // namespace X11DragData
