#include "KivKit/UI/Appearance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPalette>
#include <QThread>
#include <QWidget>

namespace {

const char* const schemeProperty = "kivAppearanceScheme";
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// The portal wraps the value in one or two variants depending on the method and its version.
uint unwrapUInt(QVariant value)
{
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.toUInt();
}

void repaintAllWindows()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    for (QWidget* window : QApplication::topLevelWidgets())
        window->update();
}

} // namespace

Appearance& Appearance::shared()
{
    static Appearance* instance = new Appearance;
    return *instance;
}

Appearance::Appearance()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    askPortal();
}

void Appearance::askPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(portalService, portalPath, portalInterface, QStringLiteral("SettingChanged"), this,
        SLOT(onPortalSettingChanged(QDBusMessage)));
    QDBusMessage message
        = QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, QStringLiteral("Read"));
    message << appearanceNamespace << colorSchemeKey;
    // Asked without waiting: until the answer comes the palette decides.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QVariant> reply = *call;
        if (!reply.isError())
            applyDesktopPreference(unwrapUInt(reply.value()));
    });
}

void Appearance::onPortalSettingChanged(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    if (arguments.size() == 3 && arguments[0].toString() == appearanceNamespace
        && arguments[1].toString() == colorSchemeKey)
        applyDesktopPreference(unwrapUInt(arguments[2]));
}

Appearance::Scheme Appearance::systemScheme() const
{
    if (desktopPreference)
        return *desktopPreference;
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightness() < 128 ? Scheme::dark : Scheme::light;
}

void Appearance::applyDesktopPreference(uint colorScheme)
{
    const Scheme before = systemScheme();
    if (colorScheme == 1)
        desktopPreference = Scheme::dark;
    else if (colorScheme == 2)
        desktopPreference = Scheme::light;
    else
        desktopPreference.reset();
    publishIfChanged(before);
}

void Appearance::publishIfChanged(Scheme before)
{
    if (systemScheme() == before)
        return;
    repaintAllWindows();
    emit changed();
}

bool Appearance::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched->isWidgetType())
        painting = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance()
        && !desktopPreference) {
        // The palette already changed; tell views that drew with the old lightness.
        repaintAllWindows();
        emit changed();
    }
    return QObject::eventFilter(watched, event);
}

void Appearance::setScheme(QWidget* widget, std::optional<Scheme> scheme)
{
    if (!widget)
        return;
    widget->setProperty(schemeProperty, scheme ? QVariant(static_cast<int>(*scheme)) : QVariant());
    widget->update();
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->update();
}

Appearance::Scheme Appearance::paintingScheme()
{
    const Appearance& appearance = shared();
    // Qt marks a widget while its paint event runs; one painted earlier no longer counts.
    const QWidget* widget = appearance.painting;
    if (widget && QThread::currentThread() == appearance.thread()
        && widget->testAttribute(Qt::WA_WState_InPaintEvent))
        return schemeFor(widget);
    return appearance.systemScheme();
}

Appearance::Scheme Appearance::schemeFor(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(schemeProperty);
        if (value.isValid())
            return static_cast<Scheme>(value.toInt());
    }
    return shared().systemScheme();
}
