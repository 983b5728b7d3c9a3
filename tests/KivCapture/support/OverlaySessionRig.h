#pragma once

// An overlay session over recorders: windows that note what they are asked to do, a clock the test
// moves, and desktop services the test sets. Screens: display 1 at (0, 0) 1000 × 600 points at 1 pixel
// per point, display 2 to its right at (1000, 0) 800 × 600 points at 2 pixels per point.
#include "KivCapture/OverlaySession.h"
#include "ManualClock.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class RecordingSurface final : public OverlaySurface {
public:
    struct Log {
        int shown = 0;
        int closed = 0;
        int activations = 0;
        QList<int> keys;
        QList<std::pair<int, QRectF>> invalidated;
        QList<int> redrawn;
        int count = 0;
    };
    explicit RecordingSurface(std::shared_ptr<Log> log)
        : log(std::move(log))
    { }
    std::array<double, 4> show(OverlaySession& session) override;
    int count() const override { return log->count; }
    void setFrozenImage(int, const std::optional<QImage>&) override { }
    void invalidate(int index, const QRectF& rect) override { log->invalidated.append({ index, rect }); }
    void redraw(int index) override { log->redrawn.append(index); }
    void makeKey(int index) override { log->keys.append(index); }
    void activate() override { ++log->activations; }
    void setCrosshairCursor(bool) override { }
    void close() override
    {
        ++log->closed;
        log->count = 0;
    }

private:
    std::shared_ptr<Log> log;
};

struct OverlaySessionRig {
    explicit OverlaySessionRig(OverlayPurpose purpose = OverlayPurpose::image(CaptureMode::area),
        bool advanced = true, bool withTargets = true);
    ~OverlaySessionRig();

    // Builds the session (once) and begins it; activation runs 8 ms later on the clock.
    OverlaySession& begin();
    OverlaySession& operator*() { return *session; }
    OverlaySession* operator->() { return session.get(); }
    // Moves the clock past the activation.
    void activate() { clock.advance(0.01); }

    // A white frozen image of screen `index` with `paint` drawn in device pixels.
    static QImage whiteImage(int width, int height);

    // Global point of a local point on a screen.
    QPointF at(int screen, double x, double y) const
    {
        return targets[screen].cgFrame.topLeft() + QPointF(x, y);
    }
    // A drag from a to b (global points) with the modifiers, released at b.
    void drag(const QPointF& a, const QPointF& b, quint64 modifiers = 0, bool release = true);

    ManualClock clock;
    QList<ScreenTarget> targets;
    OverlayPurpose purpose;
    bool advanced;
    std::shared_ptr<RecordingSurface::Log> surface = std::make_shared<RecordingSurface::Log>();
    std::shared_ptr<OverlaySession> session;
    std::vector<OverlayOutcome> outcomes;

    // Desktop state the services read.
    double uptime = 100;
    double lastPress = 0;
    QPointF mouse { 10, 10 };
    bool commandDown = false;
    bool sandboxed = false;
    bool appActive = true;
    QList<WindowInfo> windows;
    QList<QPointF> warps;
    QStringList copied;
    QStringList installedLanguages { QStringLiteral("vi-VT"), QStringLiteral("en-US") };
    int escapePushes = 0;
    int escapePops = 0;
    std::function<void()> escapeHandler;
    std::function<void()> resigned;
    std::function<void()> screensChanged;
    bool observing = false;
    std::vector<std::function<void()>> background;
};

// A window at a frame (global points).
WindowInfo windowAt(quint32 id, const QRectF& frame);
