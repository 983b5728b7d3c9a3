#pragma once

#include "KivCapture/ScreenSource.h"
#include "KivCapture/ScreenTarget.h"
#include "KivCapture/WindowInfo.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// Why a window could not be grabbed.
enum class CaptureFailure {
    noDisplay,
    noWindow, // the window is in neither the cached nor a fresh content
};

// A window grab: the image, the pixels per point used, the window's frame (top-left coordinates,
// points, decoration included) and whether the image carries a drop shadow in a transparent margin.
struct WindowGrab {
    QImage image;
    double scale = 1;
    QRectF frame;
    bool hasShadow = false;
};

// The image, or why there is none: `failure` is set for a window that is gone; with neither, the
// desktop could not be read.
struct WindowGrabResult {
    std::optional<WindowGrab> grab;
    std::optional<CaptureFailure> failure;
};

// Display id → the still image of that display; only displays that produced an image are present.
using FrozenImages = QHash<quint32, QImage>;

// Set to true to tell a running freeze that nobody waits for it any more: it then skips its retry.
using CaptureCancelFlag = std::shared_ptr<std::atomic<bool>>;

// The one object through which captures reach the screen. It keeps the last shareable content (the
// displays by id, this process's application entries, the capturable window list) behind one lock,
// refreshes it in the background, primes the grab path with one throw-away still image, and drops
// the content when the screens change. Its grabs read that cache and fetch only when it lacks what
// they need.
//
// The engine is bound to no thread. The asynchronous operations run on the global queue and call
// their completion on the main queue; the blocking ones (…Now) run on the caller's thread, which
// must not be one the main thread is waiting for.
class CaptureEngine : public std::enable_shared_from_this<CaptureEngine> {
public:
    // Seconds on a monotonic scale; only differences count.
    using Clock = std::function<double()>;

    // The shared engine over the desktop; created on first use, alive for the process. Its screen
    // source and clock can be replaced (setSource, setClock). First use on the main thread.
    static CaptureEngine& shared();
    // A separate engine, for tests. The clock defaults to the steady clock.
    static std::shared_ptr<CaptureEngine> create(std::shared_ptr<ScreenSource> source, Clock clock = {});
    ~CaptureEngine();

    CaptureEngine(const CaptureEngine&) = delete;
    CaptureEngine& operator=(const CaptureEngine&) = delete;

    // Replaces the screen source and forgets everything cached from the previous one (the warm
    // state included). For tests and other desktops.
    void setSource(std::shared_ptr<ScreenSource> source);
    std::shared_ptr<ScreenSource> source() const;
    void setClock(Clock clock);
    // Run on every screen change after the cache is dropped (the overlay's window pool drains here).
    void setScreenChangeHandler(std::function<void()> handler);

    // ---- Content cache and warm state ------------------------------------------------------------

    // Unless screen capture is not granted: refreshes the cache and fills the own entries in the
    // background; the first call (and every call with `force`) also grabs the first screen once and
    // throws the image away. Returns at once. Main thread.
    void warm(bool force);
    // Refreshes in the background when the cached content is at least `threshold` seconds old (or
    // there is none); no image. Returns at once. Main thread.
    void rewarmIfStale(double threshold);
    // The cached content when it was applied less than `maxAge` seconds ago, else a fetched one
    // (applied to the cache); none when the fetch fails. Blocking; any thread.
    std::optional<ShareableContent> refresh(double maxAge);
    // The capturable windows, at most a second old unless the fetch fails (then the cached list).
    // The completion runs on the main queue.
    void listWindows(std::function<void(QList<WindowInfo>)> completion);
    // Stores a content in the cache. Any thread.
    void applyContent(const ShareableContent& content);
    // Finds this process's entries when they are not known yet. Blocking; any thread.
    void loadOwnApps();
    // The screens changed: drops the cached content (keeping the rest), refreshes in the background
    // and runs the screen-change handler. Main thread; the shared engine runs it on Qt's screen
    // notifications by itself.
    void invalidate();

    // ---- Grabs ------------------------------------------------------------------------------------

    // One still image of every target's display at the same moment. With `excludeOwn`, this
    // application's windows are left out except those in `keepWindowIDs`. Never fails: displays
    // without an image are absent.
    void freeze(QList<ScreenTarget> targets, bool excludeOwn, QSet<quint32> keepWindowIDs,
        std::function<void(FrozenImages)> completion, CaptureCancelFlag cancelled = {});
    FrozenImages freezeNow(const QList<ScreenTarget>& targets, bool excludeOwn,
        const QSet<quint32>& keepWindowIDs, const CaptureCancelFlag& cancelled = {});

    // The whole display of one target (a freeze of that target alone).
    void grabDisplay(
        ScreenTarget target, bool excludeOwn, std::function<void(std::optional<QImage>)> completion);
    std::optional<QImage> grabDisplayNow(const ScreenTarget& target, bool excludeOwn);

    // A live image of `rect` (points, relative to the target's top-left corner), clipped to the screen
    // and aligned to whole pixels; this application's windows are left out. None for a rectangle off
    // the screen or when the display cannot be read.
    void grabRegion(ScreenTarget target, QRectF rect, std::function<void(std::optional<QImage>)> completion);
    std::optional<QImage> grabRegionNow(const ScreenTarget& target, const QRectF& rect);

    // One window by itself, its decoration included, any window of the desktop (this application's
    // too). With `shadow` the image gets a soft drop shadow in a transparent margin (hasShadow).
    void grabWindow(quint32 windowID, bool shadow, QString colorSpaceName, double fallbackScale,
        std::function<void(WindowGrabResult)> completion);
    WindowGrabResult grabWindowNow(
        quint32 windowID, bool shadow, const QString& colorSpaceName, double fallbackScale);

    // What the cache holds now, for diagnostics and tests.
    struct CacheState {
        QList<quint32> displayIDs;
        QList<qint64> ownApps;
        QList<WindowInfo> windows;
        std::optional<double> lastContentAt; // clock seconds
        bool warmedCapture = false;
    };
    CacheState cacheState() const;

private:
    struct Private;
    explicit CaptureEngine(std::shared_ptr<ScreenSource> source, Clock clock);
    std::unique_ptr<Private> d;
};
