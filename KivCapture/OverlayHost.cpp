#include "KivCapture/OverlayHost.h"

#include "KivCapture/OverlayView/DesktopOverlayHost.h"
#include "KivCapture/WindowInfo.h"
#include "Platform/X11Windows.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>

#include <atomic>

namespace {

std::atomic<double> lastShown { 0.0 };

// Stands in for the selection overlay where no window can be shown (a process without a widget
// application): every session ends as soon as it begins. A session that
// starts in window mode picks the active window (else the window under the pointer), as a click on
// it would; every other session is cancelled.
class CancellingSession final : public OverlaySessionLink {
public:
    explicit CancellingSession(OverlayHost::Request request)
        : request(std::move(request))
    { }

    void begin() override
    {
        OverlayOutcome outcome = OverlayOutcome::cancel(request.purpose);
        if (request.windowMode && !request.targets.isEmpty()) {
            if (const std::optional<WindowInfo> window = pickWindow()) {
                outcome.kind = OverlayOutcome::Kind::window(*window);
            }
        }
        end(outcome);
    }
    OverlayPurpose purpose() const override { return request.purpose; }
    bool hasEnded() const override { return ended; }
    void setFrozenImage(quint32, const QImage&) override { }
    void noteFrozenAtOpen() override { }
    void end(const OverlayOutcome& outcome) override
    {
        if (ended)
            return;
        ended = true;
        // The callback may release this session: keep what it needs.
        const auto finish = std::move(request.onFinish);
        if (finish)
            finish(outcome);
    }

private:
    static std::optional<WindowInfo> pickWindow()
    {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return std::nullopt;
        const QList<WindowInfo> windows = listOnScreenWindows();
        if (const std::optional<quint64> active = X11Windows::activeWindow()) {
            for (const WindowInfo& window : windows) {
                if (window.id == *active)
                    return window;
            }
        }
        return windowAtPoint(windows, QCursor::pos());
    }

    OverlayHost::Request request;
    bool ended = false;
};

class CancellingHost final : public OverlayHost {
public:
    std::shared_ptr<OverlaySessionLink> create(Request request) override
    {
        return std::make_shared<CancellingSession>(std::move(request));
    }
};

OverlayHost*& currentHost()
{
    static OverlayHost* host = nullptr;
    return host;
}

} // namespace

double OverlayHost::lastShownAt()
{
    return lastShown.load();
}

void OverlayHost::noteShown(double uptime)
{
    lastShown.store(uptime);
}

OverlayHost& OverlayHost::shared()
{
    if (OverlayHost* host = currentHost())
        return *host;
    // Windows need a widget application; without one no overlay can be shown.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return DesktopOverlayHost::shared();
    static CancellingHost standIn;
    return standIn;
}

void OverlayHost::setShared(OverlayHost* host)
{
    currentHost() = host;
}
