// The desktop and application services of a scrolling capture.
#include "KivCapture/ScrollCapture/ScrollCaptureSession.h"

#include "KivCapture/CaptureEngine.h"
#include "KivCapture/ScrollCapture/ScrollCaptureWindows.h"
#include "KivCapture/ScrollCapture/ScrollInput.h"
#include "KivKit/Kiv.h"
#include "KivKit/Runtime/Distribution.h"
#include "KivKit/Screen/ScreenPermission.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/HUDPanel.h"
#include "KivKit/UI/ToastCenter.h"
#include "Platform/MainQueue.h"
#include "Platform/SyntheticInput.h"
#include "Platform/X11OwnWindows.h"

#include <QWindow>

#include <chrono>
#include <thread>

namespace ScrollCaptureSessionServicesLocal {

// Handed to SyntheticInput::isKeyDown below. ScrollCaptureWindows.cpp has its own constant of the
// same name and value for its key monitor, so the two have to change together.
constexpr quint32 escapeKey = 53;

// A toast over the region would be stitched into the page: toasts shown during the capture stay
// out of its grabs. Runs after the toast center has put the toast on screen.
void keepToastOutOfGrabs()
{
    // The panel is looked up when the queued block runs, not when it is queued. Without a panel or
    // a native window by then, nothing is marked.
    MainQueue::async([] {
        if (HUDPanel* panel = ToastCenter::shared().panel(); panel && panel->windowHandle())
            X11OwnWindows::setExcludedFromCapture(panel->windowHandle(), true);
    });
}

} // namespace ScrollCaptureSessionServicesLocal

// Nothing is looked up in advance except by name: the singletons are reached when a service is
// called. The engine field stays null, which makes the desktop service fall back to the shared
// engine.
ScrollCaptureSession::Services ScrollCaptureSession::Services::standard()
{
    using namespace ScrollCaptureSessionServicesLocal;
    Services s;
    s.canPostEvents = &ScreenPermission::canPaste;
    s.isSandboxed = &Distribution::isSandboxed;
    s.limitSetting = [] { return AppSettings::shared().scrollLimitPx(); };
    s.showWindows = &ScrollCaptureWindows::show;
    s.closeWindows = &ScrollCaptureWindows::close;
    s.showToast
        = [](const QString& title, const std::optional<QString>& subtitle, KivMood mood, double duration,
              const std::optional<QString>& actionTitle, std::function<void()> action) {
              ToastCenter::shared().show(title, subtitle, mood, duration, actionTitle, std::move(action));
              keepToastOutOfGrabs();
          };
    // The hub's toast function may be unset; then nothing is shown and nothing needs excluding.
    // The copy stays valid even if the hub's function is replaced during the call.
    s.toast = [](const QString& title, const std::optional<QString>& subtitle, KivMood mood) {
        if (const auto toast = Kiv::shared().toast) {
            toast(title, subtitle, mood);
            keepToastOutOfGrabs();
        }
    };
    s.openAccessibilitySettings = &ScreenPermission::openAccessibilitySettings;
    s.warpPointer = &ScrollInput::postMouseMoved;
    // The callbacks outlive this call and run on the capture task, so they hold target, rect and
    // centre by value. The engine is held as a bare pointer and has to outlive the task.
    s.desktop
        = [](CaptureEngine* engine, const ScreenTarget& target, const QRectF& rect, const QPointF& centre) {
              CaptureEngine* grabber = engine ? engine : &CaptureEngine::shared();
              ScrollCaptureLoop::Desktop desktop;
              desktop.grab = [grabber, target, rect] { return grabber->grabRegionNow(target, rect); };
              desktop.scrollWheel = [centre](bool horizontal, int clicks) {
                  ScrollInput::postScrollWheel(horizontal, clicks, centre);
              };
              desktop.mouseMoved = [centre] { ScrollInput::postMouseMoved(centre); };
              // Blocks the calling thread, so it belongs on the capture task and not on the main
              // thread.
              desktop.sleep = [](int milliseconds) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
              };
              // Asks for the key's state directly, whereas EscMonitor only sees key presses that
              // reach the application's own windows.
              desktop.escapeHeld = [] { return SyntheticInput::shared().isKeyDown(escapeKey); };
              return desktop;
          };
    // A detached thread cannot be joined, so the task itself has to keep alive whatever it uses.
    s.runTask = [](std::function<void()> task) { std::thread(std::move(task)).detach(); };
    return s;
}
