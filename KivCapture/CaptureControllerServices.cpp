// The controller's standard services: the desktop, the application's windows and the kit.
#include "KivCapture/CaptureController.h"

#include "KivCapture/PermissionExplainer.h"
#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Runtime/MemoryTrim.h"
#include "KivKit/Screen/ScreenGrabber.h"
#include "KivKit/UI/ToastCenter.h"
#include "Platform/DesktopEvents.h"
#include "Platform/SoundPlayer.h"
#include "Platform/SyntheticInput.h"
#include "Platform/SystemUptime.h"
#include "Platform/UserDefaults.h"
#include "Platform/X11OwnWindows.h"
#include "Platform/X11Windows.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

const QString welcomeWindowName = QStringLiteral("KivWelcomeWindow");

// False both before an application object exists and under a plain QCoreApplication, since the
// cast of a null or non-GUI instance gives null. The services below ask this before they touch
// screens, focus or windows, so they can be called in a process without a GUI.
bool hasGui()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Stricter than hasGui: widgets need a QApplication, so under a bare QGuiApplication this list is
// empty although hasGui is true.
QList<QWidget*> topLevelWidgets()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {};
    return QApplication::topLevelWidgets();
}

bool isOwnWindow(quint64 window)
{
    if (!hasGui())
        return false;
    for (const QWindow* own : QGuiApplication::allWindows()) {
        // The handle is tested first because winId() creates the native window when there is none
        // yet, and a mere question must not do that. A window without a handle has no id that
        // could match.
        if (own->handle() && static_cast<quint64>(own->winId()) == window)
            return true;
    }
    return false;
}

// The window the user was in when the current capture began (never one of ours).
std::optional<quint64>& frontWindow()
{
    // One value for the whole process: noteFrontWindow writes it through the reference and
    // deactivate reads it, so several controllers would share it.
    static std::optional<quint64> window;
    return window;
}

// Passes the application's window events to the controller.
class DesktopObserver : public QObject {
public:
    // Being a child of the controller, the observer is deleted along with it, and Qt then drops it
    // from the application's filters.
    explicit DesktopObserver(CaptureController& controller)
        : QObject(&controller)
        , controller(controller)
    { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Installed on the application, the filter sees the events of widgets and other objects
        // too; the cast lets through only those sent to a QWindow. It runs before the window
        // handles the event, so the window still exists here and may yet refuse to close.
        if (event->type() == QEvent::Close && qobject_cast<QWindow*>(watched))
            controller.ownWindowChanged(watched);
        // Returning true would swallow the event, and the window would never get its close.
        return false;
    }

private:
    CaptureController& controller;
};

CaptureController::WorkspaceEvent workspaceEventFor(DesktopEvents::Event event)
{
    using Workspace = CaptureController::WorkspaceEvent;
    switch (event) {
    case DesktopEvents::Event::wake:
        return Workspace::wake;
    case DesktopEvents::Event::screensWake:
        return Workspace::screensWake;
    case DesktopEvents::Event::sessionActive:
        return Workspace::sessionActive;
    case DesktopEvents::Event::applicationActivated:
        return Workspace::applicationActivated;
    case DesktopEvents::Event::spaceChanged:
        return Workspace::spaceChanged;
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new event is left unmapped.
    return Workspace::spaceChanged;
}

} // namespace

// The clock and the engine are looked up once, here; the lambdas look up their singletons at each
// call.
CaptureController::Services CaptureController::Services::standard()
{
    Services s;
    s.clock = &KitClock::system();
    s.uptime = &SystemUptime::seconds;
    s.lastPressUptime = [] { return HotkeyCenter::shared().lastPressUptime; };
    s.engine = &CaptureEngine::shared();
    // With an empty list openOverlay skips the freeze and presents the overlay at once.
    s.allTargets = [] { return hasGui() ? ScreenTarget::all() : QList<ScreenTarget> {}; };
    s.targetUnderMouse = []() -> std::optional<ScreenTarget> {
        QScreen* screen = hasGui() ? ScreenGrabber::screenUnderMouse() : nullptr;
        if (!screen)
            return std::nullopt;
        return ScreenTarget::forScreen(screen);
    };

    s.hasKeyWindow = [] { return hasGui() && QGuiApplication::focusWindow() != nullptr; };
    s.isActive = [] { return hasGui() && QGuiApplication::applicationState() == Qt::ApplicationActive; };
    s.noteFrontWindow = [] {
        const std::optional<quint64> active = SyntheticInput::shared().activeWindow();
        // An own window, or none, overwrites the earlier value with nothing, so deactivate then
        // leaves the focus alone instead of raising a window from a previous capture.
        frontWindow() = active && !isOwnWindow(*active) ? active : std::nullopt;
    };
    // The desktop has no "deactivate": the window the user was in gets the focus back.
    s.deactivate = [] {
        if (frontWindow())
            SyntheticInput::shared().activateWindow(*frontWindow());
    };
    // The ids openOverlay hands to the engine's freeze as the windows to keep. The welcome window
    // is left out for an image but stays in for a text grab.
    s.keptOwnWindows = [](bool imagePurpose) {
        QSet<quint32> kept;
        // Only windows the window manager lists can be in a capture's content; the tray icon, for
        // one, lives inside the tray's window, and keeping it would make every freeze fetch the
        // window list again in the hope of finding it.
        const QList<quint64> stacking = X11Windows::stackingOrder();
        const QSet<quint64> listed(stacking.begin(), stacking.end());
        for (QWidget* widget : topLevelWidgets()) {
            // The handle test also keeps winId() below from creating a native window.
            if (!widget->isVisible() || !widget->windowHandle())
                continue;
            if (X11OwnWindows::isExcludedFromCapture(widget->windowHandle()))
                continue;
            if (imagePurpose && widget->objectName() == welcomeWindowName)
                continue;
            const auto id = static_cast<quint64>(widget->winId());
            // The range is checked before narrowing: 0x100000001 would otherwise become 1, the id
            // of some other window.
            if (id != 0 && id <= 0xFFFFFFFFull && listed.contains(id))
                kept.insert(static_cast<quint32>(id));
        }
        return kept;
    };
    // Hides by opacity and returns the closure that undoes it. A second call before that closure
    // has run would record 0 as the opacity to restore, which is why openOverlay runs a pending
    // restore first. The QPointer covers a widget deleted in between.
    s.hideWelcomeWindows = []() -> std::function<void()> {
        QList<std::pair<QPointer<QWidget>, double>> hidden;
        for (QWidget* widget : topLevelWidgets()) {
            if (widget->isVisible() && widget->objectName() == welcomeWindowName) {
                hidden.append({ widget, widget->windowOpacity() });
                widget->setWindowOpacity(0);
            }
        }
        return [hidden] {
            for (const auto& [widget, opacity] : hidden) {
                if (widget)
                    widget->setWindowOpacity(opacity);
            }
        };
    };

    s.currentContext = &ShotContext::current;
    // Empty when no window is active, when its process is unknown, or when the process is this
    // one.
    s.frontmostOtherProcess = []() -> std::optional<qint64> {
        const std::optional<quint64> window = X11Windows::activeWindow();
        if (!window)
            return std::nullopt;
        const std::optional<qint64> pid = X11Windows::processID(*window);
        if (!pid || *pid == QCoreApplication::applicationPid())
            return std::nullopt;
        return pid;
    };
    s.fetchWindowTitle = &ShotContext::fetchWindowTitle;
    s.prefetchAppVersion = &ShotContext::prefetchAppVersion;
    s.windowsOnScreen = [] { return listOnScreenWindows(); };

    s.showToast
        = [](const QString& title, const std::optional<QString>& subtitle, KivMood mood, double duration,
              const std::optional<QString>& actionTitle, std::function<void()> action) {
              ToastCenter::shared().show(title, subtitle, mood, duration, actionTitle, std::move(action));
          };
    s.dismissToast = [] {
        if (hasGui())
            ToastCenter::shared().dismiss();
    };
    s.showPermissionExplainer = [] { PermissionExplainer::shared().show(); };
    s.askAutoScroll = &AutoScrollPrompt::ask;
    s.makeShutter = [] { return SoundPlayer::openEvent(QStringLiteral("screen-capture")); };
    s.scheduleMemoryTrim = &MemoryTrim::schedule;
    // beginScrolling copies this set and fills in the controller's own engine if it has none.
    s.scrollSession = ScrollCaptureSession::Services::standard();
#ifndef NDEBUG
    // A developer's setting: never read by a release build.
    s.debugScrollRect = [] { return UserDefaults::standard().stringValue(debugScrollRectKey); };
#endif
    return s;
}

// Call once per controller: a second call would connect everything again and report each event
// twice. The controller is the context of every connection, so they end with it.
void CaptureController::observeDesktop(CaptureController& controller)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    QPointer<CaptureController> self(&controller);
    QObject::connect(
        app, &QGuiApplication::applicationStateChanged, &controller, [self](Qt::ApplicationState state) {
            if (self && state == Qt::ApplicationActive)
                self->applicationBecameActive();
        });
    QObject::connect(app, &QGuiApplication::focusWindowChanged, &controller, [self](QWindow* window) {
        // The signal carries null when the focus leaves the application's windows; that is not a
        // change of an own window.
        if (self && window)
            self->ownWindowChanged(window);
    });
    // The focus signal says nothing of a window that closes without having the focus; the filter
    // reports that.
    app->installEventFilter(new DesktopObserver(controller));

    // Waking, screens waking, the session coming back, another program or desktop coming forward.
    auto* desktop = new DesktopEvents(&controller);
    QObject::connect(desktop, &DesktopEvents::occurred, &controller, [self](DesktopEvents::Event event) {
        if (self)
            self->workspaceChanged(workspaceEventFor(event));
    });
}
