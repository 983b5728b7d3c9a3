#pragma once

#include "KivCapture/AutoScrollPrompt.h"
#include "KivCapture/CaptureEngine.h"
#include "KivCapture/HotkeyClashNotice.h"
#include "KivCapture/OverlayHost.h"
#include "KivCapture/PendingContext.h"
#include "KivCapture/ScreenTarget.h"
#include "KivCapture/ScrollCapture/ScrollCaptureSession.h"
#include "KivKit/Runtime/ForegroundWork.h"
#include "KivKit/Runtime/KitClock.h"
#include "KivKit/Shot/CaptureEnums.h"
#include "KivKit/Shot/RegionGrab.h"
#include "KivKit/Shot/Shot.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class SoundPlayer;
class QTimer;

// The coordinator through which every capture begins: area, window, full screen, timed, the last
// area again, append and scrolling requests from the hub, and screen regions for text grabs. One
// capture at a time: an open overlay, a countdown, a scrolling capture or a grab in flight make it
// busy. It freezes the screens, opens the selection overlay, turns the overlay's outcome into a
// shot (to the hub) or a region grab (to the text grab), and keeps the capture path warm.
//
// Main thread; start, startTimed and selectRegion may be called from any thread and move there.
class CaptureController : public QObject {
    Q_OBJECT
public:
    using RegionHandler = std::function<void(std::optional<RegionGrab>)>;

    // What the controller uses of the desktop and the rest of the application; standard() is the
    // real set, a test replaces entries.
    struct Services {
        KitClock* clock = nullptr;
        // System uptime in seconds, and that of the latest capture hotkey press (0: none).
        std::function<double()> uptime;
        std::function<double()> lastPressUptime;
        CaptureEngine* engine = nullptr;
        // None: the overlay host of the build (OverlayHost::shared), looked up on each use.
        OverlayHost* overlay = nullptr;
        std::function<QList<ScreenTarget>()> allTargets;
        // The screen under the pointer; none without screens.
        std::function<std::optional<ScreenTarget>()> targetUnderMouse;

        // --- The application's own state ---
        std::function<bool()> hasKeyWindow;
        std::function<bool()> isActive;
        // Notes the desktop's active window when a capture starts, for deactivate() to go back to.
        std::function<void()> noteFrontWindow;
        // Gives the focus back to the window noted when the capture started.
        std::function<void()> deactivate;
        // Own windows that stay in frozen images: visible and not excluded from captures (the
        // welcome window only for text purposes).
        std::function<QSet<quint32>(bool imagePurpose)> keptOwnWindows;
        // Makes the welcome windows transparent; returns what puts them back.
        std::function<std::function<void()>()> hideWelcomeWindows;

        // --- The capture context ---
        std::function<ShotContext()> currentContext;
        // The process of the frontmost application unless it is this application.
        std::function<std::optional<qint64>()> frontmostOtherProcess;
        std::function<void(qint64 pid, std::function<void(std::optional<QString>)>)> fetchWindowTitle;
        std::function<void()> prefetchAppVersion;
        // Other programs' windows on the screens, front to back (never ours): the one an area or a
        // scrolled page lies in names the shot. Empty when the desktop publishes no list.
        std::function<QList<WindowInfo>()> windowsOnScreen;

        // --- What the user sees and hears ---
        std::function<void(const QString& title, const std::optional<QString>& subtitle, KivMood mood,
            double duration, const std::optional<QString>& actionTitle, std::function<void()> action)>
            showToast;
        std::function<void()> dismissToast;
        std::function<void()> showPermissionExplainer;
        std::function<AutoScrollPrompt::Answer()> askAutoScroll;
        // The shutter sound; null when no sound can be played.
        std::function<std::unique_ptr<SoundPlayer>()> makeShutter;
        std::function<void(double seconds)> scheduleMemoryTrim;
        // The developer rectangle of a scrolling capture ("DebugScrollRect"), read in debug builds.
        std::function<std::optional<QString>()> debugScrollRect;
        // What scrolling captures use of the desktop (their grabs go through `engine`).
        ScrollCaptureSession::Services scrollSession;

        static Services standard();
    };

    // The controller of the process over the standard services, created on first use.
    static CaptureController& shared();
    // Feeds the controller the desktop's events: the application becoming active, and its own
    // windows becoming key or closing.
    static void observeDesktop(CaptureController& controller);
    explicit CaptureController(Services services, QObject* parent = nullptr);
    ~CaptureController() override;

    // --- Hooks the shell fills ---
    // Seconds left of the countdown; none once it ended or was stopped.
    std::function<void(std::optional<int>)> onCountdown;
    // True when a scrolling capture starts, false when it ends.
    std::function<void(bool)> onBusyChanged;
    LiveTextRecognizer liveText;
    // Receives the shot of an append capture.
    std::function<void(const ShotPtr&)> onAppendCaptured;

    // --- Entry points ---
    bool isBusy() const;
    void start(CaptureMode mode, std::optional<ThenAction> then);
    void startTimed(int seconds, std::optional<ThenAction> then);
    void cancelCountdown();
    // A screen region for text recognition; `completion` runs exactly once, with none when the
    // request is refused or cancelled.
    void selectRegion(OCRCaptureMode mode, RegionHandler completion);
    void repeatLastArea(std::optional<ThenAction> then, const PendingContextPtr& pending, const QRectF& rect);
    void repeatLastTextArea(const PendingContextPtr& pending, RegionHandler completion);
    std::optional<QRectF> lastArea() const;
    std::optional<QRectF> lastOCRArea() const;
    // Whether a scrolling capture may go on; asks when the application may not scroll for the user.
    bool confirmAutoScroll();

    // --- Warm-up ---
    enum class WorkspaceEvent { wake, screensWake, sessionActive, applicationActivated, spaceChanged };
    void rewarm(bool force, bool followUp);
    void workspaceChanged(WorkspaceEvent event);
    // One of the application's windows became key or closes.
    void ownWindowChanged(QObject* window);
    void keepWarmTick();
    // The application became active.
    void applicationBecameActive();

    // --- Hotkey clash ---
    void noteFocusTaken(const QString& identifier);
    void reportClash();

    // --- Results ---
    void deliver(const ShotPtr& shot, CaptureMode mode, std::optional<ThenAction> then);
    // Plays the shutter once without being heard, so that the first real one starts at once.
    void prerollShutterSound();
    void captureFailed();

    // --- Rules without state ---
    static inline const QString lastAreaKey = QStringLiteral("KivCapture.lastArea");
    static inline const QString lastOCRAreaKey = QStringLiteral("KivCapture.lastOCRArea");
    static inline const QString debugScrollRectKey = QStringLiteral("DebugScrollRect");
    // The stored rectangle under the key; none when missing, unreadable or under 1 point either way.
    static std::optional<QRectF> storedArea(const QString& key);
    // A desktop rectangle (top-left points) made local to the target, clipped to it and snapped to
    // whole device pixels.
    static QRectF mapOntoTarget(const QRectF& rect, const ScreenTarget& target);
    // Four comma-separated finite numbers: x, y, width, height.
    static std::optional<QRectF> parseDebugScrollRect(const QString& text);
    // (later − earlier) × 1000, rounded half away from zero.
    static long long millisecondsBetween(double earlier, double later);

    // --- State, for the shell and tests ---
    bool hasSession() const { return static_cast<bool>(session); }
    std::shared_ptr<OverlaySessionLink> currentSession() const { return session; }
    bool isCountingDown() const { return countdown.has_value(); }
    bool isScrolling() const { return static_cast<bool>(scroll); }
    std::shared_ptr<ScrollCaptureSession> currentScroll() const { return scroll; }
    bool isPreparing() const { return preparing; }
    bool hadOwnKeyWindow() const { return ownKeyWindow; }
    const HotkeyClashNotice& clashNotice() const { return clash; }
    bool isWatchingPermission() const { return permissionWatch.has_value(); }

    // The first capture UI warm-up after creation, the keep-warm interval and the other delays.
    static constexpr double firstWarmupDelay = 1.2;
    static constexpr double keepWarmInterval = 120;
    static constexpr double staleAge = 20;
    static constexpr double followUpDelay = 0.6;
    static constexpr double ghostAge = 30;
    static constexpr double rewarmSpacing = 100;
    static constexpr double ownWindowSettleDelay = 0.35;
    static constexpr double freezeWait = 0.5;
    static constexpr double memoryTrimDelay = 3.0;
    // How long a capture counts as foreground work after it starts, and after its delivery.
    static constexpr std::chrono::milliseconds foregroundSpan { 2000 };
    static constexpr int permissionWatchTicks = 180;

private:
    struct FreezeTask;
    struct FinishContext;

    OverlayHost& overlayHost() const { return services.overlay ? *services.overlay : OverlayHost::shared(); }
    bool passesScreenGate();
    void runPermissionFlow();
    void beginCapture();
    PendingContextPtr gatherContext();
    // The context of a shot of `area` (global points), or of the page scrolled at its centre, named
    // after the window it shows rather than the focused one.
    ShotContext labelledForArea(const ShotContext& context, const QRectF& area, bool scrolled) const;
    void countdownTick(const std::shared_ptr<int>& counter, std::optional<ThenAction> then);
    void scheduleCountdownTick(const std::shared_ptr<int>& counter, std::optional<ThenAction> then);
    void startPermissionWatch();
    void permissionWatchTick(const std::shared_ptr<int>& counter);
    void applyDeactivationRule();

    // Overlay
    void openOverlay(const OverlayPurpose& purpose, bool windowMode, std::optional<ThenAction> then,
        const PendingContextPtr& pending, RegionHandler handler);
    void presentOverlay(std::optional<FrozenImages> images, const std::shared_ptr<FinishContext>& finish,
        QList<ScreenTarget> targets, const OverlayPurpose& purpose, bool windowMode, bool advanced);
    void deliverLateFrozen(const FrozenImages& images, const std::weak_ptr<OverlaySessionLink>& weakSession);
    void endWithPermissionFlow(const std::shared_ptr<OverlaySessionLink>& link);
    void overlayFinished(const OverlayOutcome& outcome, const std::shared_ptr<FinishContext>& finish);
    void handleOutcome(const OverlayOutcome& outcome, std::optional<ThenAction> then,
        const ShotContext& context, RegionHandler handler);
    void handleRegion(const OverlayOutcome& outcome, std::optional<ThenAction> then,
        const ShotContext& context, RegionHandler handler);
    void handleWindow(const WindowInfo& window, const OverlayOutcome& outcome, std::optional<ThenAction> then,
        const ShotContext& context, RegionHandler handler);
    // Scrolling captures of a region (points, relative to the target), and their end.
    void beginScrolling(const ScreenTarget& target, const QRectF& rect, const OverlayPurpose& purpose,
        RegionHandler handler, const ShotContext& context, std::optional<ThenAction> then);
    void finishScrolling(std::optional<QImage> image, bool horizontal, const ScreenTarget& target,
        const QRectF& rect, const RegionHandler& handler, const ShotContext& context,
        const OverlayPurpose& purpose, std::optional<ThenAction> then);

    // Grabs and results
    void cropRegions(
        const QList<OverlayOutcome::Region>& regions, std::function<void(QList<QImage>)> completion);
    void grabMissingRegions(
        std::shared_ptr<QList<std::tuple<ScreenTarget, QRectF, std::optional<QImage>>>> list, int index,
        std::shared_ptr<QList<QImage>> collected, std::function<void(QList<QImage>)> completion);
    void shotFromRegions(const QList<QImage>& images, const ShotContext& context, const QRectF& sourceRect,
        double scale, CaptureMode mode, std::optional<ThenAction> then);
    void regionGrabFromImages(const QList<QImage>& images, const RegionHandler& handler, bool keepImage,
        bool pasteDirectly, double scale, const QRectF& rect, OCRCaptureMode mode,
        const ShotContext& context);
    void captureScreen(
        const ScreenTarget& target, const PendingContextPtr& pending, std::optional<ThenAction> then);
    void captureStoredArea(const ScreenTarget& target, const QRectF& local, const PendingContextPtr& pending,
        std::optional<ThenAction> then);
    void captureStoredTextArea(const ScreenTarget& target, const QRectF& local,
        const PendingContextPtr& pending, RegionHandler handler);
    void captureWindow(const WindowInfo& window, bool shadow, const QString& colorSpace, double fallbackScale,
        const PendingContextPtr& pending, std::optional<ThenAction> then, RegionHandler handler);

    Services services;

    std::shared_ptr<OverlaySessionLink> session;
    ForegroundWork::Hold overlayHold;
    std::optional<KitClock::Task> countdown;
    std::shared_ptr<ScrollCaptureSession> scroll;
    bool preparing = false;
    bool ownKeyWindow = false;
    std::function<void()> restoreWelcomeWindows;
    QTimer* keepWarmTimer = nullptr;
    double lastRewarm = -1e18;
    std::optional<KitClock::Task> permissionWatch;
    HotkeyClashNotice clash;
    std::unique_ptr<SoundPlayer> shutterPlayer;
    bool shutterSilent = false;
};
