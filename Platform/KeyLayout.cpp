#include "KeyLayout.h"

#include "KeyPositions.h"
#include "X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <atomic>
#include <memory>

namespace KeyLayout {

namespace {

// The XKB event kinds that say the keymap changed (new keyboard, new mapping).
constexpr uint8_t xkbNewKeyboardNotify = 0;
constexpr uint8_t xkbMapNotify = 1;
// The evdev code of the key labelled A on a US keyboard: a layout that types a Latin letter there
// counts as a Latin layout.
constexpr int evdevKeyA = 30;

struct ContextDeleter {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct KeymapDeleter {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};

std::atomic<bool> keymapChanged { false };

// Forgets the keymap when the server announces a new one (layout switched in the settings,
// keyboard plugged in, setxkbmap), so that key names follow it.
class KeymapWatcher final : public QAbstractNativeEventFilter {
public:
    explicit KeymapWatcher(uint8_t xkbFirstEvent)
        : xkbEvent(xkbFirstEvent)
    { }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_MAPPING_NOTIFY)
            keymapChanged = true;
        // Every XKB event shares one event code; the second byte tells which kind it is.
        if (xkbEvent != 0 && type == xkbEvent) {
            const uint8_t kind = reinterpret_cast<const uint8_t*>(event)[1];
            if (kind == xkbNewKeyboardNotify || kind == xkbMapNotify)
                keymapChanged = true;
        }
        return false;
    }

private:
    uint8_t xkbEvent;
};

class Layouts {
public:
    std::optional<QString> text(quint32 virtualKey)
    {
        QMutexLocker lock(&mutex);
        if (keymapChanged.exchange(false))
            keymap.reset();
        if (!keymap && !load())
            return std::nullopt;
        const auto keycode = KeyPositions::xKeycode(virtualKey);
        if (!keycode)
            return QString();
        const QString name = symbolText(static_cast<xkb_keycode_t>(*keycode));
        return name.toUpper();
    }

    std::optional<QString> levelZero(quint32 xKeycode)
    {
        QMutexLocker lock(&mutex);
        if (keymapChanged.exchange(false))
            keymap.reset();
        if (!keymap && !load())
            return std::nullopt;
        return symbolText(static_cast<xkb_keycode_t>(xKeycode));
    }

private:
    // The level-0 character of the key in the Latin layout; empty for none or a control character.
    QString symbolText(xkb_keycode_t keycode) const
    {
        const xkb_keysym_t* syms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap.get(), keycode, latinLayout, 0, &syms);
        if (count <= 0 || !syms)
            return QString();
        char buffer[16] = {};
        if (xkb_keysym_to_utf8(syms[0], buffer, sizeof buffer) <= 0)
            return QString();
        const QString name = QString::fromUtf8(buffer);
        // Control characters (Return, Tab, Escape as characters) are no name.
        if (name.size() == 1 && name.at(0).category() == QChar::Other_Control)
            return QString();
        return name;
    }

    bool load()
    {
        xcb_connection_t* c = X11Connection::connection();
        if (!c)
            return false;
        if (!context)
            context.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
        if (!context)
            return false;
        if (!extensionReady) {
            uint8_t firstEvent = 0;
            if (!xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &firstEvent, nullptr))
                return false;
            extensionReady = true;
            watch(firstEvent);
        }
        const int32_t device = xkb_x11_get_core_keyboard_device_id(c);
        if (device < 0)
            return false;
        keymap.reset(xkb_x11_keymap_new_from_device(context.get(), c, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
        if (!keymap)
            return false;
        latinLayout = 0;
        const xkb_layout_index_t layouts = xkb_keymap_num_layouts(keymap.get());
        for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
            const xkb_keysym_t* syms = nullptr;
            const int count = xkb_keymap_key_get_syms_by_level(keymap.get(), evdevKeyA + 8, layout, 0, &syms);
            if (count > 0 && syms) {
                const uint32_t character = xkb_keysym_to_utf32(syms[0]);
                if ((character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z')) {
                    latinLayout = layout;
                    break;
                }
            }
        }
        return true;
    }

    void watch(uint8_t xkbFirstEvent)
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        auto install = [this, app, xkbFirstEvent] {
            watcher = std::make_unique<KeymapWatcher>(xkbFirstEvent);
            app->installNativeEventFilter(watcher.get());
        };
        // Event filters belong to the main thread.
        if (QThread::currentThread() == app->thread())
            install();
        else
            QMetaObject::invokeMethod(app, install, Qt::QueuedConnection);
    }

    QMutex mutex;
    std::unique_ptr<xkb_context, ContextDeleter> context;
    std::unique_ptr<xkb_keymap, KeymapDeleter> keymap;
    std::unique_ptr<KeymapWatcher> watcher;
    xkb_layout_index_t latinLayout = 0;
    bool extensionReady = false;
};

Layouts& layouts()
{
    // Lives as long as the process: the watcher stays installed in the application.
    static auto* instance = new Layouts;
    return *instance;
}

} // namespace

std::optional<QString> keyText(quint32 virtualKey)
{
    return layouts().text(virtualKey);
}

std::optional<QString> levelZeroText(quint32 xKeycode)
{
    return layouts().levelZero(xKeycode);
}

} // namespace KeyLayout
