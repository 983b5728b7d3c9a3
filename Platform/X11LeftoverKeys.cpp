#include "X11LeftoverKeys.h"

#include "LeftoverKeys.h"
#include "X11Connection.h"
#include "X11Keyboard.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QObject>

#include <xcb/xcb.h>

namespace X11LeftoverKeys {

namespace {

constexpr char filterName[] = "vantleLeftoverKeys";

// Lives as long as the application, which owns it.
class LeftoverKeyFilter final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit LeftoverKeyFilter(QCoreApplication* app)
        : QObject(app)
    {
        setObjectName(QLatin1String(filterName));
        app->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_FOCUS_IN:
            focusIn(reinterpret_cast<const xcb_focus_in_event_t*>(event));
            return false;
        case XCB_KEY_PRESS: {
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
            return key->event != X11Connection::rootWindow()
                && keys.dropPress(key->event, key->detail, key->time);
        }
        case XCB_KEY_RELEASE: {
            const auto* key = reinterpret_cast<const xcb_key_release_event_t*>(event);
            return key->event != X11Connection::rootWindow() && keys.dropRelease(key->detail, key->time);
        }
        default:
            return false;
        }
    }

private:
    void focusIn(const xcb_focus_in_event_t* event)
    {
        // Only the window that now has the keyboard: not the pointer's window under a
        // pointer-root focus, nor the ancestors of a focused child.
        switch (event->detail) {
        case XCB_NOTIFY_DETAIL_VIRTUAL:
        case XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL:
        case XCB_NOTIFY_DETAIL_POINTER:
        case XCB_NOTIFY_DETAIL_POINTER_ROOT:
        case XCB_NOTIFY_DETAIL_NONE:
            return;
        default:
            break;
        }
        if (event->event == X11Connection::rootWindow())
            return;
        const std::optional<std::array<uint8_t, 32>> keymap = X11Keyboard::keysDown();
        if (!keymap)
            return;
        // The flag can change while the program runs (it is per client, and anyone on the
        // connection may set it); it is read with the keys.
        keys.setDetectableRepeat(X11Keyboard::detectableAutoRepeat());
        keys.keyboardTaken(event->event, *keymap);
    }

    LeftoverKeys keys;
};

} // namespace

void install()
{
    auto* app = QCoreApplication::instance();
    if (!app || !X11Connection::isAvailable() || isInstalled())
        return;
    new LeftoverKeyFilter(app);
}

bool isInstalled()
{
    auto* app = QCoreApplication::instance();
    return app && app->findChild<QObject*>(QLatin1String(filterName), Qt::FindDirectChildrenOnly);
}

} // namespace X11LeftoverKeys
