// The desktop and application services of a real overlay session.
#include "KivCapture/CaptureEngine.h"
#include "KivCapture/OverlaySession.h"
#include "KivKit/Clipboard/Clipboard.h"
#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Runtime/Distribution.h"
#include "Platform/MainQueue.h"
#include "Platform/RecognitionData.h"
#include "Platform/SystemUptime.h"
#include "Platform/X11Pointer.h"
#include "Platform/X11Windows.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <chrono>

namespace OverlaySessionServicesLocal {

// Supplies an overlay session with closures over Qt, X11 and the application's shared objects, so
// the session can be given others instead. standard() only builds the closures; each looks up its
// state when it is called, not when the session is made. Those that need a GUI application check
// for one and otherwise return an empty value or do nothing. The signal watchers hang on helper
// objects owned by the application, and deleting such an object ends its connections.
// steadySeconds is compared with the capture engine's cache time, so both must count on the same
// steady clock.
double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool isGui()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace OverlaySessionServicesLocal

using namespace OverlaySessionServicesLocal;

OverlaySession::Services OverlaySession::Services::standard()
{
    Services s;
    s.clock = &KitClock::system();
    s.uptime = [] { return SystemUptime::seconds(); };
    s.takeLastPress = [] { return HotkeyCenter::shared().takeLastPressUptime(); };
    s.mouseLocation = [] { return isGui() ? QPointF(QCursor::pos()) : QPointF(); };
    s.warpPointer = [](const QPointF& p) { X11Pointer::warp(p); };
    // The overlay's command key is Control on X11. An unreadable pointer state counts as not held.
    s.commandDown = [] {
        const auto state = X11Pointer::state();
        return state && state->control;
    };
    s.pushEscape = [](const QObject* owner, std::function<void()> handler) {
        HotkeyCenter::shared().pushEscape(owner, std::move(handler));
    };
    s.popEscape = [](const QObject* owner) { HotkeyCenter::shared().popEscape(owner); };
    s.quickWindowList = [] {
        const CaptureEngine::CacheState cache = CaptureEngine::shared().cacheState();
        // A cached list younger than 1.5 s is used as it is, which spares the session a fresh
        // listing while it opens; at 1.5 s or with no time recorded the windows are listed anew.
        if (cache.lastContentAt && steadySeconds() - *cache.lastContentAt < 1.5)
            return cache.windows;
        return listOnScreenWindows();
    };
    s.listWindows = [](std::function<void(QList<WindowInfo>)> completion) {
        CaptureEngine::shared().listWindows(std::move(completion));
    };
    s.observeDesktop
        = [](std::function<void()> resigned, std::function<void()> screens) -> std::function<void()> {
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        // Without a GUI application the returned function is empty, so a caller must test it
        // before calling it.
        if (!app)
            return {};
        auto* holder = new QObject(app);
        QObject::connect(
            app, &QGuiApplication::applicationStateChanged, holder, [resigned](Qt::ApplicationState state) {
                if (state != Qt::ApplicationActive)
                    resigned();
            });
        const auto watch = [holder, screens](QScreen* screen) {
            QObject::connect(screen, &QScreen::geometryChanged, holder, [screens] { screens(); });
        };
        for (QScreen* screen : QGuiApplication::screens())
            watch(screen);
        QObject::connect(app, &QGuiApplication::screenAdded, holder, [screens] { screens(); });
        QObject::connect(app, &QGuiApplication::screenRemoved, holder, [screens] { screens(); });
        // The application may delete the holder first, or the stop function may run twice; the
        // guarded pointer is then null and deleting it does nothing.
        QPointer<QObject> weakHolder(holder);
        return [weakHolder] { delete weakHolder.data(); };
    };
    s.isAppActive = [] { return isGui() && QGuiApplication::applicationState() == Qt::ApplicationActive; };
    s.whenAppActive = [](std::function<void()> work) {
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (!app)
            return;
        // Waits for the next change to active, so work does not run at once when the application
        // is active already.
        auto* holder = new QObject(app);
        QObject::connect(app, &QGuiApplication::applicationStateChanged, holder,
            [holder, work](Qt::ApplicationState state) {
                if (state != Qt::ApplicationActive)
                    return;
                // The running lambda belongs to a connection of the holder, so the deletion waits
                // for the event loop; an immediate one could destroy work before it is called.
                holder->deleteLater();
                work();
            });
    };
    s.frontmostIdentifier = []() -> QString {
        const std::optional<quint64> active = X11Windows::activeWindow();
        if (!active)
            return {};
        const auto windowClass = X11Windows::windowClass(*active);
        return windowClass ? windowClass->instance : QString();
    };
    s.copyString = [](const QString& text) { Clipboard::copyString(text); };
    s.isSandboxed = [] { return Distribution::isSandboxed(); };
    s.languageInstalled = [](const QString& code) { return RecognitionData::isInstalled(code); };
    s.background = [](std::function<void()> work) { GlobalQueue::async(std::move(work)); };
    return s;
}
