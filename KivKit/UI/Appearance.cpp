#include "KivKit/UI/Appearance.h"

#include "KivKit/UI/SchemePalette.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEvent>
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

// Keeps one widget's recolouring and the scheme it last ran for.
class Follower : public QObject {
public:
    Follower(QWidget* widget, std::function<void()> recolor)
        : QObject(widget)
        , widget(widget)
        , recolor(std::move(recolor))
        , scheme(Appearance::schemeFor(widget))
    {
        followers().append(this);
        // A widget built before it is placed in its window takes that window's scheme only when
        // it is placed: without a look then, the scheme kept here would be the wrong one, and the
        // next switch to it would look like no change.
        widget->installEventFilter(this);
    }
    ~Follower() override { followers().removeAll(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
            check();
        return QObject::eventFilter(watched, event);
    }

    static QList<Follower*>& followers()
    {
        static QList<Follower*> list;
        return list;
    }

    // Whether the scheme changed since the last run (and runs it then).
    void check()
    {
        const Appearance::Scheme now = Appearance::schemeFor(widget);
        if (now == scheme)
            return;
        scheme = now;
        recolor();
    }

private:
    QWidget* widget;
    std::function<void()> recolor;
    Appearance::Scheme scheme;
};

} // namespace

Appearance& Appearance::shared()
{
    static Appearance* instance = new Appearance;
    return *instance;
}

Appearance::Appearance()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        desktopPalette = QGuiApplication::palette();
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
    return SchemePalette::isDark(desktopPalette) ? Scheme::dark : Scheme::light;
}

Appearance::Scheme Appearance::appScheme() const
{
    return chosen.value_or(systemScheme());
}

void Appearance::setChosenScheme(std::optional<Scheme> scheme)
{
    const Scheme before = appScheme();
    chosen = scheme;
    publishIfChanged(before);
}

void Appearance::applyPalette()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    const bool needsOwn = SchemePalette::isDark(desktopPalette) != (appScheme() == Scheme::dark);
    if (!needsOwn && !ownPalette)
        return;
    installingPalette = true;
    QApplication::setPalette(needsOwn ? SchemePalette::make(appScheme(), desktopPalette) : desktopPalette);
    installingPalette = false;
    ownPalette = needsOwn;
}

void Appearance::follow(QWidget* widget, std::function<void()> recolor)
{
    if (widget && recolor)
        new Follower(widget, std::move(recolor));
}

void Appearance::notifyFollowers()
{
    // A recolouring may build or drop widgets, and with them followers.
    const QList<Follower*> now = Follower::followers();
    for (Follower* follower : now) {
        if (Follower::followers().contains(follower))
            follower->check();
    }
}

void Appearance::applyDesktopPreference(uint colorScheme)
{
    const Scheme before = appScheme();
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
    if (appScheme() == before)
        return;
    applyPalette();
    repaintAllWindows();
    notifyFollowers();
    emit changed();
}

bool Appearance::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched->isWidgetType())
        painting = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance()
        && !installingPalette) {
        // The desktop changed the palette (ours stood in for it, if at all, until now).
        desktopPalette = QGuiApplication::palette();
        ownPalette = false;
        applyPalette();
        if (!desktopPreference && !chosen) {
            // Tell views that drew with the old lightness.
            repaintAllWindows();
            notifyFollowers();
            emit changed();
        }
    }
    return QObject::eventFilter(watched, event);
}

void Appearance::setScheme(QWidget* widget, std::optional<Scheme> scheme)
{
    if (!widget)
        return;
    const QVariant value = scheme ? QVariant(static_cast<int>(*scheme)) : QVariant();
    // Windows apply their scheme again on every settings change; when it is the one they have, no
    // colour changes, and repainting every widget in them would only hold up the next paint.
    if (widget->property(schemeProperty) == value)
        return;
    widget->setProperty(schemeProperty, value);
    widget->update();
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->update();
    notifyFollowers();
}

Appearance::Scheme Appearance::paintingScheme()
{
    const Appearance& appearance = shared();
    // Qt marks a widget while its paint event runs; one painted earlier no longer counts.
    const QWidget* widget = appearance.painting;
    if (widget && QThread::currentThread() == appearance.thread()
        && widget->testAttribute(Qt::WA_WState_InPaintEvent))
        return schemeFor(widget);
    return appearance.appScheme();
}

Appearance::Scheme Appearance::schemeFor(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(schemeProperty);
        if (value.isValid())
            return static_cast<Scheme>(value.toInt());
    }
    return shared().appScheme();
}
