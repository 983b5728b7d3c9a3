/*
 * Connects the inspector to the desktop: standard() fills each service with a call into the
 * capture engine, the permission check, the hotkey centre, the keyboard grab or the system clock,
 * and shared() builds the one inspector that uses them. The inspector itself reaches the outside
 * through these functions, so another set can replace them.
 */
#include "KivFloat/InspectorView/ScreenInspector.h"

#include "KivCapture/CaptureEngine.h"
#include "KivCapture/ScreenTarget.h"
#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Kiv.h"
#include "KivKit/Screen/ScreenPermission.h"
#include "Platform/X11KeyboardGrab.h"

#include <QCursor>
#include <QScreen>
#include <QWidget>

namespace ScreenInspectorServicesLocal {

// Every screen at the same moment through the capture engine, the application's own windows
// hidden for the grab.
void freezeAll(std::function<void(QList<ScreenInspector::FrozenScreen>)> completion)
{
    const QList<ScreenTarget> targets = ScreenTarget::all();
    // The lambda keeps its own copies of the targets and the completion, as it may run after this
    // function has returned.
    CaptureEngine::shared().freeze(targets, true, {}, [targets, completion](FrozenImages images) {
        QList<ScreenInspector::FrozenScreen> screens;
        for (const ScreenTarget& target : targets) {
            const auto found = images.constFind(target.displayID);
            // A screen without an image is left out, so the result can be shorter than the target
            // list, or empty, which the inspector reports as a failed freeze.
            if (found == images.constEnd() || found->isNull())
                continue;
            ScreenInspector::FrozenScreen screen;
            screen.geometry = target.cgFrame.toRect();
            screen.image = *found;
            // With a screen top at 0 and the available area starting at 32, the inset is 32.
            // Without a QScreen it stays 0.
            if (target.screen)
                screen.topInset = target.screen->availableGeometry().top() - target.screen->geometry().top();
            screens << screen;
        }
        completion(screens);
    });
}

} // namespace ScreenInspectorServicesLocal

ScreenInspector::Services ScreenInspector::Services::standard()
{
    Services s;
    s.screenCaptureGranted = &ScreenPermission::isScreenCaptureGranted;
    s.requestScreenCapture = [] { ScreenPermission::requestScreenCapture(); };
    s.freeze = &ScreenInspectorServicesLocal::freezeAll;
    s.toast = [](const QString& title, std::optional<QString> subtitle, KivMood mood) {
        // Read at each call, so a toast handler set after standard() ran is still found.
        const auto toast = Kiv::shared().toast;
        if (toast)
            toast(title, std::move(subtitle), mood);
    };
    s.pointerPosition = [] { return QCursor::pos(); };
    s.pushEscape = [](const QObject* owner, std::function<void()> handler) {
        HotkeyCenter::shared().pushEscape(owner, std::move(handler));
    };
    s.popEscape = [](const QObject* owner) { HotkeyCenter::shared().popEscape(owner); };
    s.grabKeyboard = [](QWidget* window) { return window && X11KeyboardGrab::grab(window->winId()); };
    s.releaseKeyboard = &X11KeyboardGrab::release;
    s.clock = &KitClock::system();
    return s;
}

ScreenInspector& ScreenInspector::shared()
{
    // Never deleted, so its windows are not torn down during static destruction, after the
    // application object is gone.
    static ScreenInspector* inspector = new ScreenInspector(Services::standard());
    return *inspector;
}
