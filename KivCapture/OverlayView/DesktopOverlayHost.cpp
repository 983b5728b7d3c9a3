/*
 * Builds overlay sessions for the desktop and passes warm-up and ghost requests on to the code
 * that does them. create resets the shared chrome model, gives it to a new session together with a
 * desktop surface, and points the model's pill callback at that session. With one model for all
 * sessions, the latest one created receives the pills.
 */
#include "KivCapture/OverlayView/DesktopOverlayHost.h"

#include "KivCapture/CaptureEngine.h"
#include "KivCapture/ChromeModel.h"
#include "KivCapture/OverlaySession.h"
#include "KivCapture/OverlayView/CaptureUIWarmup.h"
#include "KivCapture/OverlayView/DesktopOverlaySurface.h"
#include "KivCapture/OverlayView/OverlayWindow.h"
#include "KivCapture/OverlayView/OverlayWindowPool.h"

DesktopOverlayHost& DesktopOverlayHost::shared()
{
    static DesktopOverlayHost host;
    return host;
}

DesktopOverlayHost::DesktopOverlayHost()
{
    // Pooled windows are prepared for particular screens, so a change of screens empties the pool.
    CaptureEngine::shared().setScreenChangeHandler([] { OverlayWindowPool::drain(); });
}

std::shared_ptr<OverlaySessionLink> DesktopOverlayHost::create(Request request)
{
    ChromeModel& chrome = ChromeModel::shared();
    // Reset before the session is built on it, so nothing of the previous overlay's mode carries
    // over.
    chrome.reset(request.purpose, request.windowMode);
    auto session = std::make_shared<OverlaySession>(request.targets, request.purpose, chrome,
        request.advanced, std::move(request.onFinish), OverlaySession::Services::standard(),
        std::make_unique<DesktopOverlaySurface>());
    session->windowMode = request.windowMode;
    // The chrome model outlives each session; a strong pointer in its callback would keep a
    // finished session alive until the next create.
    const std::weak_ptr<OverlaySession> weak = session;
    chrome.onPill = [weak](ChromeModel::Pill pill) {
        if (const auto open = weak.lock())
            open->handlePill(pill);
    };
    session->liveText = std::move(request.liveText);
    session->onFocusTakenEarly = std::move(request.onFocusTakenEarly);
    return session;
}

void DesktopOverlayHost::prewarm()
{
    CaptureUIWarmup::prewarm();
}

void DesktopOverlayHost::rewarm()
{
    CaptureUIWarmup::rewarm();
}

void DesktopOverlayHost::showGhost(double maxAge)
{
    OverlayWindowPool::showGhost(maxAge);
}

bool DesktopOverlayHost::isOverlayWindow(const QObject* window) const
{
    return OverlayWindow::isOverlayWindow(window);
}
