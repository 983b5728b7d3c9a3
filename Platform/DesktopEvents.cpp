#include "DesktopEvents.h"

#include "Log.h"
#include "X11Connection.h"
#include "X11Windows.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QScreen>

#include <xcb/xcb.h>

#include <unistd.h>

// Property changes of the root window, where the window manager publishes the active window and
// the current desktop.
class DesktopEvents::X11Filter : public QAbstractNativeEventFilter {
public:
    explicit X11Filter(DesktopEvents& owner)
        : owner(owner)
    {
        xcb_connection_t* c = X11Connection::connection();
        root = X11Connection::rootWindow();
        if (!c || !root)
            return;
        activeAtom = X11Connection::atom("_NET_ACTIVE_WINDOW");
        desktopAtom = X11Connection::atom("_NET_CURRENT_DESKTOP");
        // The event mask is per client and Qt shares this connection: add to Qt's mask, never replace it.
        const X11Connection::Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr));
        const uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
        QCoreApplication::instance()->installNativeEventFilter(this);
        installed = true;
    }

    ~X11Filter() override
    {
        if (installed && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (property->window != root)
            return false;
        if (property->atom == activeAtom)
            owner.activeWindowChanged();
        else if (property->atom == desktopAtom)
            emit owner.occurred(Event::spaceChanged);
        return false;
    }

private:
    DesktopEvents& owner;
    xcb_window_t root = 0;
    xcb_atom_t activeAtom = 0;
    xcb_atom_t desktopAtom = 0;
    bool installed = false;
};

DesktopEvents::DesktopEvents(QObject* parent)
    : QObject(parent)
{
    if (X11Connection::isAvailable()) {
        filter = std::make_unique<X11Filter>(*this);
        activeWindow = X11Windows::activeWindow();
        activeProcess = activeWindow ? X11Windows::processID(*activeWindow) : std::nullopt;
    }
    observeScreens();
    observeBuses();
}

DesktopEvents::~DesktopEvents() = default;

void DesktopEvents::activeWindowChanged()
{
    // Another window of the same program is not another program becoming active.
    const std::optional<quint64> window = X11Windows::activeWindow();
    if (!window || window == activeWindow)
        return;
    const std::optional<qint64> process = X11Windows::processID(*window);
    const bool sameProgram = process && process == activeProcess;
    activeWindow = window;
    activeProcess = process;
    if (!sameProgram)
        emit occurred(Event::applicationActivated);
}

void DesktopEvents::observeScreens()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    const auto changed = [this] { emit occurred(Event::screensWake); };
    const auto watch
        = [this, changed](QScreen* screen) { connect(screen, &QScreen::geometryChanged, this, changed); };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(app, &QGuiApplication::screenAdded, this, [watch, changed](QScreen* screen) {
        watch(screen);
        changed();
    });
    connect(app, &QGuiApplication::screenRemoved, this, changed);
}

void DesktopEvents::observeBuses()
{
    QDBusConnection session = QDBusConnection::sessionBus();
    if (session.isConnected()) {
        session.connect(QString(), QString(), QStringLiteral("org.freedesktop.ScreenSaver"),
            QStringLiteral("ActiveChanged"), this, SLOT(screenSaverChanged(bool)));
    }
    QDBusConnection system = QDBusConnection::systemBus();
    if (!system.isConnected())
        return;
    const QString login = QStringLiteral("org.freedesktop.login1");
    system.connect(login, QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(sleepPrepared(bool)));
    // The session's own object, found without blocking the start.
    QDBusMessage request = QDBusMessage::createMethodCall(login, QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSessionByPID"));
    request << uint(::getpid());
    auto* watcher = new QDBusPendingCallWatcher(system.asyncCall(request, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, login](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *call;
        if (reply.isError())
            return;
        QDBusConnection::systemBus().connect(login, reply.value().path(),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
            SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
    });
}

void DesktopEvents::sleepPrepared(bool sleeping)
{
    if (!sleeping)
        emit occurred(Event::wake);
}

void DesktopEvents::screenSaverChanged(bool active)
{
    if (!active)
        emit occurred(Event::screensWake);
}

void DesktopEvents::sessionPropertiesChanged(
    const QString& interface, const QVariantMap& changed, const QStringList&)
{
    if (interface == QLatin1String("org.freedesktop.login1.Session")
        && changed.value(QStringLiteral("Active")).toBool())
        emit occurred(Event::sessionActive);
}
