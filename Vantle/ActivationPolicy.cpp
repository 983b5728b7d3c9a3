#include "Vantle/ActivationPolicy.h"

#include "Platform/MainQueue.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

ActivationPolicy::WindowTraits ActivationPolicy::traitsOf(const QWidget* window)
{
    WindowTraits traits;
    if (!window)
        return traits;
    const Qt::WindowFlags flags = window->windowFlags();
    const Qt::WindowType type = window->windowType();
    traits.titled = !flags.testFlag(Qt::FramelessWindowHint) && (type == Qt::Window || type == Qt::Dialog);
    // Everything but a plain window stays out of the taskbar on X11 (Qt marks dialogs, tools,
    // popups and the like as transient windows), as panels stay out of the Dock.
    traits.panel = type != Qt::Window;
    traits.level = flags.testFlag(Qt::WindowStaysOnTopHint) || flags.testFlag(Qt::X11BypassWindowManagerHint) ? 1 : 0;
    // The window Qt embeds in the tray for the icon.
    traits.statusBarWindow = qstrcmp(window->metaObject()->className(), "QSystemTrayIconSys") == 0;
    return traits;
}

bool ActivationPolicy::countsForDock(const WindowTraits& traits)
{
    return traits.titled && !traits.panel && traits.level == 0 && !traits.statusBarWindow;
}

bool ActivationPolicy::countsForDock(const QWidget* window)
{
    return window && countsForDock(traitsOf(window));
}

ActivationPolicy::ActivationPolicy(QObject* parent)
    : QObject(parent)
{
}

bool ActivationPolicy::isOnScreen(const QWidget* window)
{
    return window->isVisible() && !window->isMinimized();
}

void ActivationPolicy::setActivationPolicy(Policy policy)
{
    if (current == policy)
        return;
    current = policy;
    if (policy != Policy::regular || QGuiApplication::applicationState() == Qt::ApplicationActive)
        return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (isOnScreen(window) && countsForDock(window)) {
            window->raise();
            window->activateWindow();
            return;
        }
    }
}

void ActivationPolicy::observeWindows()
{
    if (observing || !qApp)
        return;
    observing = true;
    qApp->installEventFilter(this);
}

void ActivationPolicy::windowDidActivate(QWidget* window)
{
    if (!countsForDock(window))
        return;
    QPointer<ActivationPolicy> self(this);
    MainQueue::async([self] {
        if (self)
            self->enterDockIfWindows();
    });
}

void ActivationPolicy::windowDidGoAway(QWidget* window)
{
    QPointer<ActivationPolicy> self(this);
    // Only the address is kept: the window may be gone by the time the scan runs.
    const QWidget* excluded = window;
    MainQueue::async([self, excluded] {
        if (self)
            self->dropDockIfNoWindows(excluded);
    });
}

void ActivationPolicy::enterDockIfWindows()
{
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (isOnScreen(window) && countsForDock(window)) {
            setActivationPolicy(Policy::regular);
            return;
        }
    }
}

void ActivationPolicy::dropDockIfNoWindows(const QWidget* excluded)
{
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window == excluded || !isOnScreen(window) || !countsForDock(window))
            continue;
        return;
    }
    setActivationPolicy(Policy::accessory);
}

bool ActivationPolicy::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::WindowActivate && type != QEvent::Close && type != QEvent::WindowStateChange)
        return false;
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window || !window->isWindow())
        return false;
    switch (type) {
    case QEvent::WindowActivate:
        windowDidActivate(window);
        break;
    case QEvent::Close: {
        // A window may refuse to close (an unsaved-changes prompt cancelled); it has gone away
        // only when it is hidden or destroyed once the close has been handled.
        QPointer<QWidget> closing(window);
        QPointer<ActivationPolicy> self(this);
        const QWidget* address = window;
        MainQueue::async([self, closing, address] {
            if (self && (!closing || !closing->isVisible()))
                self->dropDockIfNoWindows(address);
        });
        break;
    }
    case QEvent::WindowStateChange:
        if (window->isMinimized())
            windowDidGoAway(window);
        break;
    default:
        break;
    }
    return false;
}
