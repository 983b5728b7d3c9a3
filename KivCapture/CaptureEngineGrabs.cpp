// The engine's grabs: the freeze of every display, one display, a live region and one window.
#include "CaptureEngine.h"

#include "CaptureEngineState.h"

#include "KivCapture/PixelUtils.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cmath>

namespace {

// A size in pixels: the nearest whole number, halves away from zero, never below 1.
int nearestPixel(double value)
{
    // For example, 1079.5 becomes 1080, and 0.3 rounds to 0 and is raised to 1.
    return std::max(1, static_cast<int>(std::round(value)));
}

QList<qint64> processIDs(const QList<ContentApplication>& applications)
{
    QList<qint64> ids;
    for (const ContentApplication& application : applications)
        ids.append(application.processID);
    return ids;
}

CaptureFilter displayFilter(
    quint32 displayID, const QList<ContentApplication>& own, const QList<quint32>& excepted)
{
    CaptureFilter filter;
    filter.kind = CaptureFilter::Kind::display;
    filter.displayID = displayID;
    // Excepted windows matter only when applications are excluded. If the own entries are unknown,
    // the filter excludes nothing and this process's windows would appear in the image.
    if (!own.isEmpty()) {
        filter.excludedApplications = processIDs(own);
        filter.exceptingWindows = excepted;
    }
    return filter;
}

// Whole milliseconds, the fraction cut off.
qint64 elapsedMs(const QElapsedTimer& timer)
{
    // For example, 1,999,999 nanoseconds give 1.
    return timer.nsecsElapsed() / 1000000;
}

} // namespace

// The image size is the frame in points times the scale: 1440 by 900 at scale 2 asks for 2880 by
// 1800 pixels.
CaptureRequest CaptureEngine::Private::wholeDisplayRequest(
    const ScreenTarget& target, const QList<ContentApplication>& own, const QList<quint32>& excepted)
{
    CaptureRequest request;
    request.filter = displayFilter(target.displayID, own, excepted);
    request.configuration.width = nearestPixel(target.cgFrame.width() * target.scale);
    request.configuration.height = nearestPixel(target.cgFrame.height() * target.scale);
    request.configuration.showsCursor = false;
    request.configuration.captureResolution = 1;
    request.configuration.colorSpaceName = target.colorSpaceName;
    return request;
}

// Makes one attempt with the given snapshot and returns what it gets. Fetching and retrying are
// left to freezeNow.
FrozenImages CaptureEngine::Private::grabDisplays(const QList<ScreenTarget>& targets, const Snapshot& snap,
    bool excludeOwn, const QSet<quint32>& keepWindowIDs) const
{
    QList<quint32> excepted;
    if (excludeOwn && !keepWindowIDs.isEmpty()) {
        std::lock_guard guard(lock);
        // Only windows in the last content can be excepted. An id that is not there is skipped,
        // which is why freezeNow looks for such ids beforehand.
        if (lastContent) {
            for (const ContentWindow& window : lastContent->content.windows) {
                if (keepWindowIDs.contains(window.windowID))
                    excepted.append(window.windowID);
            }
        }
    }
    const QList<ContentApplication> own = excludeOwn ? snap.ownApps : QList<ContentApplication>();

    std::vector<CaptureRequest> requests;
    std::vector<quint32> ids;
    for (const ScreenTarget& target : targets) {
        // A display the snapshot does not know gets no request. Both lists grow together below, so
        // index i means the same display in each.
        if (!snap.displays.contains(target.displayID))
            continue;
        requests.push_back(wholeDisplayRequest(target, own, excepted));
        ids.push_back(target.displayID);
    }
    FrozenImages results;
    if (requests.empty() || !snap.source)
        return results;
    // All displays go into a single call, so that their images show the same moment.
    const std::vector<QImage> images = snap.source->capture(requests);
    // Stops at the shorter list in case the source returns fewer images than requested. A null
    // image leaves its display out of the result.
    for (size_t i = 0; i < ids.size() && i < images.size(); ++i) {
        if (!images[i].isNull())
            results.insert(ids[i], images[i]);
    }
    return results;
}

// Tries with the cache first and fetches beforehand only if something needed is missing. Displays
// that still give no image get one second attempt with fresh content.
FrozenImages CaptureEngine::freezeNow(const QList<ScreenTarget>& targets, bool excludeOwn,
    const QSet<quint32>& keepWindowIDs, const CaptureCancelFlag& cancelled)
{
    Private::Snapshot snap = d->snapshot();

    bool keptWindowMissing = false;
    if (!keepWindowIDs.isEmpty()) {
        std::lock_guard guard(d->lock);
        QSet<quint32> known;
        if (d->lastContent) {
            for (const ContentWindow& window : d->lastContent->content.windows)
                known.insert(window.windowID);
        }
        // One unknown id is enough to require a fetch; otherwise that window would be excluded
        // along with the rest of this application.
        for (quint32 id : keepWindowIDs)
            keptWindowMissing = keptWindowMissing || !known.contains(id);
    }

    QElapsedTimer timer;
    timer.start();
    bool displayMissing = false;
    for (const ScreenTarget& target : targets)
        displayMissing = displayMissing || !snap.displays.contains(target.displayID);
    // Each condition would spoil the grab: a kept window would vanish, own windows would show, or
    // a display would be skipped.
    if (keptWindowMissing || (excludeOwn && snap.ownApps.isEmpty()) || displayMissing) {
        if (const std::optional<ShareableContent> content = d->fetch(true))
            applyContent(*content);
        // Taken even after a failed fetch, in which case the grab goes on with whatever the cache
        // holds.
        snap = d->snapshot();
        qCInfo(lcCapture).noquote() << QStringLiteral(
            "freeze: blocking window-list fetch %1 ms (kept window missing: %2)")
                                           .arg(elapsedMs(timer))
                                           .arg(keptWindowMissing ? QStringLiteral("true")
                                                                  : QStringLiteral("false"));
    }

    timer.restart();
    FrozenImages results = d->grabDisplays(targets, snap, excludeOwn, keepWindowIDs);
    qCInfo(lcCapture).noquote()
        << QStringLiteral("freeze: grab %1 ms for %2 display(s)").arg(elapsedMs(timer)).arg(targets.size());

    QList<ScreenTarget> missing;
    for (const ScreenTarget& target : targets) {
        if (!results.contains(target.displayID))
            missing.append(target);
    }
    // The flag is read only here, so a cancelled freeze still finishes its first grab and returns
    // those images.
    if (missing.isEmpty() || (cancelled && cancelled->load()))
        return results;

    const std::optional<ShareableContent> content = d->fetch(true);
    if (!content)
        return results;
    applyContent(*content);
    snap = d->snapshot();
    // Asks only for the missing displays, so images from the first attempt are kept and not
    // replaced by later ones.
    const FrozenImages retried = d->grabDisplays(missing, snap, excludeOwn, keepWindowIDs);
    for (auto it = retried.cbegin(); it != retried.cend(); ++it)
        results.insert(it.key(), it.value());
    return results;
}

std::optional<QImage> CaptureEngine::grabDisplayNow(const ScreenTarget& target, bool excludeOwn)
{
    // With no windows to keep, all of this application's windows are left out when excludeOwn is
    // set and its entries are known.
    const FrozenImages images = freezeNow({ target }, excludeOwn, {});
    const auto it = images.constFind(target.displayID);
    if (it == images.cend())
        return std::nullopt;
    return *it;
}

std::optional<QImage> CaptureEngine::grabRegionNow(const ScreenTarget& target, const QRectF& rect)
{
    Private::Snapshot snap = d->snapshot();
    // Unknown own entries also cause a fetch, since this application's windows would otherwise
    // appear. Only a missing display ends the grab; missing entries do not.
    if (!snap.displays.contains(target.displayID) || snap.ownApps.isEmpty()) {
        if (const std::optional<ShareableContent> content = d->fetch(true))
            applyContent(*content);
        snap = d->snapshot();
        if (!snap.displays.contains(target.displayID))
            return std::nullopt;
    }

    const double s = target.scale;
    const QRectF clipped = rect.intersected(QRectF(0, 0, target.cgFrame.width(), target.cgFrame.height()));
    // The edges are rounded, not the size, so the area starts and ends on whole pixels. At scale
    // 1.5, a left edge of 10 and a width of 5 give pixel edges 15 and 23 (22.5 rounded up), so the
    // image is 8 pixels wide.
    const double x0 = std::round(clipped.left() * s), y0 = std::round(clipped.top() * s);
    const double x1 = std::round((clipped.left() + clipped.width()) * s);
    const double y1 = std::round((clipped.top() + clipped.height()) * s);
    const QRectF source(x0 / s, y0 / s, x1 / s - x0 / s, y1 / s - y0 / s);
    // Covers a rectangle off the screen and one so thin that both edges round to the same pixel,
    // such as 10 to 10.2 at scale 1. Written as a negation so that NaN is rejected too.
    if (!(source.width() > 0) || !(source.height() > 0))
        return std::nullopt;

    // Takes the snapshot as a parameter so that the second attempt uses the own entries found by
    // the fetch in between.
    const auto request = [&](const Private::Snapshot& from) {
        CaptureRequest r;
        r.filter = displayFilter(target.displayID, from.ownApps, {});
        // Multiplying by the scale again recovers the whole pixel count; rounding removes the
        // small error left by the division.
        r.configuration.width = nearestPixel(source.width() * s);
        r.configuration.height = nearestPixel(source.height() * s);
        r.configuration.showsCursor = false;
        r.configuration.captureResolution = 1;
        r.configuration.colorSpaceName = target.colorSpaceName;
        r.configuration.sourceRect = source;
        return r;
    };
    const auto take = [](const Private::Snapshot& from, const CaptureRequest& r) -> std::optional<QImage> {
        if (!from.source)
            return std::nullopt;
        const std::vector<QImage> images = from.source->capture({ r });
        if (images.empty() || images.front().isNull())
            return std::nullopt;
        return images.front();
    };
    if (std::optional<QImage> image = take(snap, request(snap)))
        return image;

    // The first attempt gave no image, so the content is renewed and the grab repeated once. The
    // display is checked again because it may have gone in the meantime.
    if (const std::optional<ShareableContent> content = d->fetch(true))
        applyContent(*content);
    snap = d->snapshot();
    if (!snap.displays.contains(target.displayID))
        return std::nullopt;
    return take(snap, request(snap));
}

// An empty result means the desktop could not be read, while noWindow means that fresh content
// does not list the window. Callers can tell the two apart by the failure field.
WindowGrabResult CaptureEngine::grabWindowNow(
    quint32 windowID, bool shadow, const QString& colorSpaceName, double fallbackScale)
{
    // Content up to two seconds old is good enough to look up the window.
    const std::optional<ShareableContent> content = refresh(2);
    if (!content)
        return {};
    const auto find = [windowID](const ShareableContent& in) -> std::optional<ContentWindow> {
        for (const ContentWindow& window : in.windows) {
            if (window.windowID == windowID)
                return window;
        }
        return std::nullopt;
    };
    std::optional<ContentWindow> window = find(*content);
    if (!window) {
        // The window may have opened after the cached content was read, so it is reported as gone
        // only after a fresh look.
        const std::optional<ShareableContent> fresh = d->fetch(true);
        if (!fresh)
            return {};
        applyContent(*fresh);
        window = find(*fresh);
        if (!window)
            return WindowGrabResult { std::nullopt, CaptureFailure::noWindow };
    }

    // A scale below 1 is not used; the caller's fallback takes its place.
    const double scale = window->pointPixelScale >= 1 ? window->pointPixelScale : fallbackScale;
    // Added once to the width and once to the height, in points, as room for the shadow. An 800 by
    // 600 window at scale 2 gives 2080 by 1680 pixels.
    const double margin = shadow ? 240 : 0;
    CaptureRequest request;
    request.filter.kind = CaptureFilter::Kind::window;
    request.filter.windowID = windowID;
    request.configuration.width = nearestPixel((window->frame.width() + margin) * scale);
    request.configuration.height = nearestPixel((window->frame.height() + margin) * scale);
    request.configuration.showsCursor = false;
    request.configuration.captureResolution = 1;
    request.configuration.colorSpaceName = colorSpaceName;
    request.configuration.clearBackground = true;
    request.configuration.shouldBeOpaque = false;
    request.configuration.ignoreShadowsSingleWindow = !shadow;
    request.configuration.scalesToFit = false;

    const std::shared_ptr<ScreenSource> current = source();
    const std::vector<QImage> images = current ? current->capture({ request }) : std::vector<QImage>();
    if (images.empty() || images.front().isNull())
        return {};
    const QImage& image = images.front();
    if (!shadow)
        return WindowGrabResult { WindowGrab { image, scale, window->frame, false }, std::nullopt };

    // Cuts off the part of the margin that the shadow did not fill.
    const std::optional<QImage> trimmed = PixelUtils::trimTransparent(image);
    // The trimmed image must be about as wide as the window itself, less two pixels of tolerance:
    // 800 points at scale 2 require at least 1598 pixels.
    const int narrowest = static_cast<int>(std::floor(window->frame.width() * scale)) - 2;
    if (trimmed && trimmed->width() >= narrowest)
        return WindowGrabResult { WindowGrab { *trimmed, scale, window->frame, true }, std::nullopt };
    // The shadow image was empty or too narrow, so the window is taken again without a shadow.
    // That call returns before reaching this point, so the recursion is one level deep.
    return grabWindowNow(windowID, false, colorSpaceName, fallbackScale);
}

// ---- Asynchronous forms: the work on the global queue, the completion on the main queue --------

namespace {

// Holds the engine only weakly while the work waits in the queue, and strongly while it runs. If
// the engine is gone, the completion still runs, with a default-constructed result.
template <typename Result, typename Work>
void runAsync(const std::weak_ptr<CaptureEngine>& weak, Work work, std::function<void(Result)> completion)
{
    GlobalQueue::async([weak, work = std::move(work), completion = std::move(completion)]() mutable {
        Result result {};
        if (std::shared_ptr<CaptureEngine> engine = weak.lock())
            result = work(*engine);
        MainQueue::async([result = std::move(result), completion = std::move(completion)] {
            // An empty completion is allowed; the result is then dropped.
            if (completion)
                completion(result);
        });
    });
}

} // namespace

// The cancel flag is a shared pointer, so the caller can still set it while the freeze is running.
void CaptureEngine::freeze(QList<ScreenTarget> targets, bool excludeOwn, QSet<quint32> keepWindowIDs,
    std::function<void(FrozenImages)> completion, CaptureCancelFlag cancelled)
{
    runAsync<FrozenImages>(
        weak_from_this(),
        [targets = std::move(targets), excludeOwn, keep = std::move(keepWindowIDs),
            cancelled = std::move(cancelled)](
            CaptureEngine& engine) { return engine.freezeNow(targets, excludeOwn, keep, cancelled); },
        std::move(completion));
}

// The completion receives none both when the display gave no image and when the engine no longer
// exists.
void CaptureEngine::grabDisplay(
    ScreenTarget target, bool excludeOwn, std::function<void(std::optional<QImage>)> completion)
{
    runAsync<std::optional<QImage>>(
        weak_from_this(),
        [target = std::move(target), excludeOwn](
            CaptureEngine& engine) { return engine.grabDisplayNow(target, excludeOwn); },
        std::move(completion));
}

// The rectangle is passed on as given; clipping and pixel alignment happen in grabRegionNow on the
// global queue.
void CaptureEngine::grabRegion(
    ScreenTarget target, QRectF rect, std::function<void(std::optional<QImage>)> completion)
{
    runAsync<std::optional<QImage>>(
        weak_from_this(),
        [target = std::move(target), rect](
            CaptureEngine& engine) { return engine.grabRegionNow(target, rect); },
        std::move(completion));
}

// An engine that is gone gives a result with neither grab nor failure, which looks the same as an
// unreadable desktop.
void CaptureEngine::grabWindow(quint32 windowID, bool shadow, QString colorSpaceName, double fallbackScale,
    std::function<void(WindowGrabResult)> completion)
{
    runAsync<WindowGrabResult>(
        weak_from_this(),
        [=](CaptureEngine& engine) {
            // The call has to go through the engine parameter. Naming a member directly would make
            // the lambda capture a raw this, which does not keep the engine alive.
            return engine.grabWindowNow(windowID, shadow, colorSpaceName, fallbackScale);
        },
        std::move(completion));
}
