/*
 * Runs one inspector session at a time, with `active` as its state. start() checks the permission
 * and asks for the frozen images; show() then covers each screen with a window, hands out the
 * pixel copies and gives one window the keyboard. escape(), the idle check and focusLost() all
 * lead to stop(), which moves the windows from `shown` to `spare` so that the next session can
 * reuse them. Work that runs later holds a QPointer to the inspector, since it may be gone by
 * then.
 */
#include "KivFloat/InspectorView/ScreenInspector.h"

#include "KivFloat/InspectorView/InspectorView.h"
#include "KivFloat/InspectorView/InspectorWindow.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Notifications.h"
#include "Platform/MainQueue.h"
#include "Platform/NotificationCenter.h"

#include <QCursor>
#include <QGuiApplication>

#include <future>
#include <system_error>
#include <vector>

ScreenInspector::ScreenInspector(Services s, QObject* parent)
    : QObject(parent)
    , services(std::move(s))
{
    // The rest of the class uses the clock without a null check, so it must be set here.
    if (!services.clock)
        services.clock = &KitClock::system();
}

ScreenInspector::~ScreenInspector()
{
    // The windows are deleted at once here, the spare ones included; a QPointer whose window is
    // already gone gives null, which delete accepts.
    spareDrop.cancel();
    for (const QPointer<InspectorWindow>& window : std::as_const(shown))
        delete window.data();
    for (const QPointer<InspectorWindow>& window : std::as_const(spare))
        delete window.data();
}

void ScreenInspector::start()
{
    if (!MainQueue::isMainThread()) {
        QPointer<ScreenInspector> self(this);
        MainQueue::async([self] {
            if (self)
                self->start();
        });
        return;
    }
    if (active)
        return;
    // A missing permission check counts as granted. When permission is refused the session does
    // not begin: the user has to start it again after allowing it.
    if (services.screenCaptureGranted && !services.screenCaptureGranted()) {
        if (services.requestScreenCapture)
            services.requestScreenCapture();
        toast(Lang::pick(QStringLiteral("Screen recording is off"), QStringLiteral("Quyền ghi màn hình đang tắt")),
            Lang::pick(QStringLiteral("Allow Vantle to record the screen in the privacy settings of your desktop."),
                QStringLiteral("Cho phép Vantle ghi màn hình trong phần quyền riêng tư của cài đặt hệ thống.")),
            KivMood::error);
        return;
    }
    // Set before the freeze, which may complete later, so that a second start() in the meantime
    // returns above.
    active = true;
    QPointer<ScreenInspector> self(this);
    const auto frozen = [self](QList<FrozenScreen> screens) {
        // The images may arrive after the inspector was stopped or destroyed; they are then
        // dropped.
        if (!self || !self->active)
            return;
        if (screens.isEmpty()) {
            self->active = false;
            self->toast(Lang::pick(QStringLiteral("Could not freeze the screen"),
                            QStringLiteral("Không đóng băng được màn hình")),
                std::nullopt, KivMood::error);
            return;
        }
        self->show(screens);
    };
    // Without a freeze service the empty list takes the failure path, which clears `active` again
    // and shows the toast.
    if (services.freeze)
        services.freeze(frozen);
    else
        frozen({});
}

namespace ScreenInspectorLocal {

// The pixel copy of a frozen screen, made on a thread of its own while the windows map.
std::future<std::optional<PixelBuffer>> pixelCopy(const QImage& image)
{
    // The lambda holds its own QImage, so the pixels stay alive for the thread whatever the caller
    // does with its copy.
    const auto copy = [image] { return PixelBuffer::fromImage(image); };
    try {
        return std::async(std::launch::async, copy);
    } catch (const std::system_error&) {
        // When no thread can be started, the copy runs inside get() instead, on the thread that
        // calls it.
        return std::async(std::launch::deferred, copy);
    }
}

} // namespace ScreenInspectorLocal

void ScreenInspector::show(const QList<FrozenScreen>& screens)
{
    // All copies start before the first window is made, so they run side by side while the windows
    // come up; get() below waits for each in turn. The loop pairs windows, copies and screens by
    // index, which relies on `shown` being empty on entry, as stop() leaves it.
    std::vector<std::future<std::optional<PixelBuffer>>> copies;
    for (const FrozenScreen& screen : screens)
        copies.push_back(ScreenInspectorLocal::pixelCopy(screen.image));
    for (const FrozenScreen& screen : screens) {
        InspectorWindow* window = windowFor(screen.geometry);
        window->setFrozen(screen.image);
        window->show();
        window->raise();
        shown << window;
    }
    // The views come once the windows are on their way: they need the pixel copies.
    for (qsizetype i = 0; i < shown.size(); ++i)
        shown.at(i)->present(copies.at(size_t(i)).get(), *this, screens.at(i).topInset);
    // Screens that changed their frames since the last session leave windows nobody takes.
    dropSpareWindows();
    InspectorWindow* key = windowUnderPointer();
    makeKey(key);
    if (services.pushEscape) {
        QPointer<ScreenInspector> self(this);
        services.pushEscape(this, [self] {
            if (self)
                self->escape();
        });
    }
    QPointer<ScreenInspector> self(this);
    QPointer<InspectorWindow> weakKey(key);
    // Second try at the keyboard, in case the window system did not activate the window at once.
    // It is skipped when the window is already active or the session has ended.
    services.clock->after(0.2, [self, weakKey] {
        if (self && self->active && weakKey && !weakKey->isActiveWindow())
            self->makeKey(weakKey);
    });
    // Must be renewed for each session: a time left from the last one could end this one at the
    // first idle check.
    lastInput = services.clock->now();
    scheduleIdleCheck();
    // Shows the readout at the current pointer position without waiting for the mouse to move.
    if (key && services.pointerPosition)
        key->overlay()->updatePointer(key->overlay()->mapFromGlobal(QPointF(services.pointerPosition())));
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        stateWatch = connect(application, &QGuiApplication::applicationStateChanged, this, [self](Qt::ApplicationState state) {
            if (self && state != Qt::ApplicationActive)
                self->focusLost();
        });
    }
    NotificationCenter::defaultCenter().post(KivFloatInspectorActiveDidChange, true);
}

InspectorWindow* ScreenInspector::windowFor(const QRect& geometry)
{
    for (qsizetype i = 0; i < spare.size(); ++i) {
        InspectorWindow* window = spare.at(i);
        // The frame must match exactly. Taking the window out of `spare` keeps dropSpareWindows(),
        // which show() calls next, from deleting it.
        if (window && window->geometry() == geometry) {
            spare.removeAt(i);
            return window;
        }
    }
    return new InspectorWindow(geometry);
}

void ScreenInspector::dropSpareWindows()
{
    // The pending drop is cancelled first, as the list it would clear is emptied here.
    spareDrop.cancel();
    for (const QPointer<InspectorWindow>& window : std::as_const(spare)) {
        if (window)
            window->deleteLater();
    }
    spare.clear();
}

InspectorWindow* ScreenInspector::windowUnderPointer() const
{
    if (shown.isEmpty())
        return nullptr;
    if (services.pointerPosition) {
        const QPoint pointer = services.pointerPosition();
        for (const QPointer<InspectorWindow>& window : shown) {
            if (window && window->geometry().contains(pointer))
                return window;
        }
    }
    // With no pointer service, or a pointer outside all windows, the first screen's window is
    // taken.
    return shown.first();
}

void ScreenInspector::makeKey(InspectorWindow* window)
{
    // A late call may name a window of an earlier session, now waiting hidden.
    if (!window || !window->overlay() || !shown.contains(window))
        return;
    keyWindow = window;
    window->raise();
    window->activateWindow();
    window->overlay()->setFocus(Qt::OtherFocusReason);
    if (services.grabKeyboard)
        services.grabKeyboard(window);
}

void ScreenInspector::focus(InspectorWindow* window)
{
    // The other windows are cleared even when `window` already has the keyboard; makeKey() runs
    // only on a change, so repeated calls do not grab again.
    for (const QPointer<InspectorWindow>& other : std::as_const(shown)) {
        if (other && other != window)
            other->overlay()->clearPointer();
    }
    if (window && window != keyWindow)
        makeKey(window);
}

void ScreenInspector::noteInput()
{
    lastInput = services.clock->now();
}

void ScreenInspector::toast(const QString& title, std::optional<QString> subtitle, KivMood mood)
{
    if (services.toast)
        services.toast(title, std::move(subtitle), mood);
}

void ScreenInspector::escape()
{
    noteInput();
    for (const QPointer<InspectorWindow>& window : std::as_const(shown)) {
        // Each press clears one selection and returns. With selections in two windows, the third
        // press ends the session.
        if (window && window->overlay()->state().selection) {
            window->overlay()->state().selection.reset();
            window->overlay()->update();
            return;
        }
    }
    stop();
}

void ScreenInspector::scheduleIdleCheck()
{
    QPointer<ScreenInspector> self(this);
    idleTask = services.clock->after(idleCheckInterval, [self] {
        if (!self || !self->active)
            return;
        // The check runs every 15 s, so a session ends up to about 15 s after the 180 s limit is
        // passed, not exactly on it.
        if (self->services.clock->now() - self->lastInput > idleLimit) {
            self->stop();
            return;
        }
        self->scheduleIdleCheck();
    });
}

void ScreenInspector::focusLost()
{
    if (!active || shown.isEmpty())
        return;
    const double now = services.clock->now();
    // Only losses of the last 3 s count. Losses at 0, 0.5, 1, 1.5 and 2 s make five and end the
    // session, so it does not fight another application for the focus; one loss a second keeps at
    // most three in the list and goes on.
    reclaims.removeIf([now](double at) { return now - at >= 3; });
    reclaims << now;
    if (reclaims.size() >= 5) {
        stop();
        return;
    }
    QPointer<ScreenInspector> self(this);
    // The short wait lets the focus change settle. The window under the pointer at that time gets
    // the keyboard, which may be another than before.
    services.clock->after(0.05, [self] {
        if (self && self->active && !self->shown.isEmpty())
            self->makeKey(self->windowUnderPointer());
    });
}

void ScreenInspector::stop()
{
    if (!MainQueue::isMainThread()) {
        QPointer<ScreenInspector> self(this);
        MainQueue::async([self] {
            if (self)
                self->stop();
        });
        return;
    }
    if (!active)
        return;
    // Cleared before anything else, so that a nested stop(), a focus loss caused by the teardown
    // or a timer still pending finds the session over.
    active = false;
    if (services.popEscape)
        services.popEscape(this);
    idleTask.cancel();
    reclaims.clear();
    disconnect(stateWatch);
    if (services.releaseKeyboard)
        services.releaseKeyboard();
    // The call may come from inside one of these windows' views: the views go once it returns.
    for (const QPointer<InspectorWindow>& window : std::as_const(shown)) {
        if (window) {
            window->retire();
            spare << window;
        }
    }
    shown.clear();
    QPointer<ScreenInspector> self(this);
    // A new session cancels this through show(). The `active` test covers the time between start()
    // and show(), when the spare windows are still wanted.
    spareDrop = services.clock->after(spareWindowTime, [self] {
        if (self && !self->active)
            self->dropSpareWindows();
    });
    keyWindow.clear();
    NotificationCenter::defaultCenter().post(KivFloatInspectorActiveDidChange, false);
}
