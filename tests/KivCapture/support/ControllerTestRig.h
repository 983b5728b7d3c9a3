#pragma once

// A capture controller over doubles: a clock the test moves, a screen source that serves solid
// displays (and can hold its display grabs back), an overlay the test ends with chosen outcomes,
// and the desktop and hub calls recorded in order.
#include "EngineScreenSourceDouble.h"
#include "FakeScrollPage.h"

#include "KivCapture/CaptureController.h"
#include "KivKit/Runtime/KitClock.h"
#include "ManualClock.h"
#include "Platform/SoundPlayer.h"

#include <QStringList>

#include <ostream>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// The controller's tests start their clock at 500 s.
class ControllerClock : public ManualClock {
public:
    ControllerClock()
        : ManualClock(500.0)
    { }
};

// Display grabs wait while the gate is held.
class GatedScreenSource : public EngineScreenSourceDouble {
public:
    std::vector<QImage> capture(const std::vector<CaptureRequest>& requests) override;
    void hold();
    void release();
    // Display grabs return images of nothing (the grab failed) while set.
    void setDisplaysFail(bool fail);

private:
    std::mutex gateMutex;
    std::condition_variable gateChanged;
    bool held = false;
    bool displaysFail = false;
};

class OverlayDouble : public OverlayHost {
public:
    class Session : public OverlaySessionLink {
    public:
        Request request;
        bool begun = false;
        bool ended = false;
        bool frozenAtOpen = false;
        QList<quint32> lateImages;
        std::optional<OverlayOutcome> outcome;
        std::function<void(Session&)> onBegin;

        void begin() override;
        OverlayPurpose purpose() const override { return request.purpose; }
        bool hasEnded() const override { return ended; }
        void setFrozenImage(quint32 displayID, const QImage&) override { lateImages.append(displayID); }
        void noteFrozenAtOpen() override { frozenAtOpen = true; }
        void end(const OverlayOutcome& outcome) override;
    };

    std::shared_ptr<OverlaySessionLink> create(Request request) override;
    void prewarm() override { ++prewarms; }
    void rewarm() override { ++rewarms; }
    void showGhost(double) override { ++ghosts; }
    bool isOverlayWindow(const QObject* window) const override { return window && window == overlayWindow; }

    std::shared_ptr<Session> last() const { return sessions.empty() ? nullptr : sessions.back(); }

    std::vector<std::shared_ptr<Session>> sessions;
    // What each new session does when it begins (nothing: it stays open).
    std::function<void(Session&)> onBegin;
    const QObject* overlayWindow = nullptr;
    int prewarms = 0;
    int rewarms = 0;
    int ghosts = 0;
};

class RecordingSound : public SoundPlayer {
public:
    explicit RecordingSound(QStringList& calls)
        : calls(calls)
    { }
    void stop() override { calls << QStringLiteral("sound stop"); }
    void setVolume(double volume) override { calls << QStringLiteral("sound volume %1").arg(volume); }
    void play() override { calls << QStringLiteral("sound play"); }

private:
    QStringList& calls;
};

struct ControllerRig {
    // Screen access granted (every rig grants it when it is made; a test may take it away).
    // Two screens side by side: display 1 (1000 × 600 points at 1 pixel per point) and display 2
    // (800 × 600 points at 2 pixels per point) to its right.
    ControllerRig();
    ~ControllerRig();
    ControllerRig(const ControllerRig&) = delete;
    ControllerRig& operator=(const ControllerRig&) = delete;

    CaptureController& operator*() { return *controller; }
    CaptureController* operator->() { return controller.get(); }

    // Runs the main queue until the controller has no grab in flight.
    bool settle();
    // A target as ScreenTarget::all gives it.
    ScreenTarget target(int index) const { return targets.at(index); }
    // A target with a frozen image painted with a pattern: pixel (x, y) has red x % 256, green y % 256.
    ScreenTarget frozenTarget(int index) const;
    static QImage pattern(int width, int height);

    ControllerClock clock;
    std::shared_ptr<GatedScreenSource> source;
    std::shared_ptr<CaptureEngine> engine;
    OverlayDouble overlay;
    QList<ScreenTarget> targets;

    bool keyWindow = false;
    bool active = true;
    double uptime = 1000;
    double pressUptime = 0;
    std::optional<qint64> frontmostPID;
    // Other programs' windows front to back, as the desktop lists them; none by default.
    QList<WindowInfo> windows;
    AutoScrollPrompt::Answer promptAnswer = AutoScrollPrompt::Answer::cancel;
    // Every call out of the controller in order: "deactivate", "captureFinished fullscreen copy",
    // "toast Title | Subtitle | error", "explainer", "prompt", "countdown 3", …
    QStringList calls;
    QList<ShotPtr> shots;
    std::vector<std::function<void()>> toastActions;
    std::function<void(qint64, std::function<void(std::optional<QString>)>)> titleLookup;
    // The page behind a scrolling capture's region (none: every grab of the region fails), and
    // whether the capture may scroll it. Scrolling windows and pointer moves go into `calls`.
    std::shared_ptr<FakeScrollPage> scrollPage;
    bool scrollAuto = true;
    qint64 scrollLimit = 20000;
    // Runs the main queue until no scrolling capture runs.
    bool settleScrolling();

    std::unique_ptr<CaptureController> controller;

private:
    // Writes "toast Title | Subtitle | error | 6 s | Action" and keeps the action.
    void recordToast(const QString& title, const std::optional<QString>& subtitle, KivMood mood,
        double duration, const std::optional<QString>& actionTitle, std::function<void()> action);
    ScrollCaptureSession::Services scrollServices();
    struct SavedHub;
    std::unique_ptr<SavedHub> savedHub;
};

// Collects the capture log's lines while it lives.
class CaptureLogRecorder {
public:
    CaptureLogRecorder();
    ~CaptureLogRecorder();
    QStringList lines() const;
};
