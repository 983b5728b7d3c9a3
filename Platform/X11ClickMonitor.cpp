#include "X11ClickMonitor.h"

#include "Log.h"
#include "X11Connection.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>

struct X11ClickMonitor::State {
    // A connection of its own: raw events selected on the root window must not reach Qt's event
    // dispatch, and closing it drops the selection with it.
    xcb_connection_t* connection = nullptr;
    uint8_t opcode = 0;
    std::unique_ptr<QSocketNotifier> notifier;
    std::function<void()> onLeftPress;

    ~State()
    {
        notifier.reset();
        if (connection)
            xcb_disconnect(connection);
    }
};

std::unique_ptr<X11ClickMonitor> X11ClickMonitor::start(std::function<void()> onLeftPress)
{
    if (!X11Connection::isAvailable())
        return nullptr;
    auto state = std::make_unique<State>();
    int screenNumber = 0;
    state->connection = xcb_connect(nullptr, &screenNumber);
    xcb_connection_t* c = state->connection;
    if (xcb_connection_has_error(c)) {
        qCWarning(lcPlatform) << "clicks: no connection to the X server";
        return nullptr;
    }
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_input_id);
    if (!extension || !extension->present) {
        qCWarning(lcPlatform) << "clicks: the X server has no input extension";
        return nullptr;
    }
    state->opcode = extension->major_opcode;
    // Raw events reach the root window during other clients' grabs only from version 2.1 on.
    const X11Connection::Reply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    if (!version || version->major_version < 2
        || (version->major_version == 2 && version->minor_version < 1)) {
        qCWarning(lcPlatform) << "clicks: the X server's input extension is older than 2.1";
        return nullptr;
    }
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && roots.rem > 0; ++i)
        xcb_screen_next(&roots);
    if (roots.rem <= 0)
        return nullptr;
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } mask { { XCB_INPUT_DEVICE_ALL_MASTER, 1 }, XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS };
    const X11Connection::Reply<xcb_generic_error_t> error(
        xcb_request_check(c, xcb_input_xi_select_events_checked(c, roots.data->root, 1, &mask.head)));
    if (error) {
        qCWarning(lcPlatform) << "clicks: raw button events refused, error" << error->error_code;
        return nullptr;
    }
    state->onLeftPress = std::move(onLeftPress);
    std::unique_ptr<X11ClickMonitor> monitor(new X11ClickMonitor);
    state->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    QObject::connect(state->notifier.get(), &QSocketNotifier::activated, monitor.get(),
        [raw = monitor.get()] { raw->readEvents(); });
    monitor->state = std::move(state);
    return monitor;
}

X11ClickMonitor::~X11ClickMonitor() = default;

void X11ClickMonitor::readEvents()
{
    xcb_connection_t* c = state->connection;
    int leftPresses = 0;
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        if ((event->response_type & 0x7f) == XCB_GE_GENERIC) {
            const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
            if (generic->extension == state->opcode && generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
                const auto* press = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
                if (press->detail == 1)
                    ++leftPresses;
            }
        }
        std::free(event);
    }
    if (xcb_connection_has_error(c)) {
        qCWarning(lcPlatform) << "clicks: the connection to the X server broke";
        state->notifier->setEnabled(false);
        return;
    }
    // The pointer is read when told, so several presses read at once count as the last one.
    if (leftPresses > 0 && state->onLeftPress)
        state->onLeftPress();
}
