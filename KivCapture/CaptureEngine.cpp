/*
 * Keeps a recent picture of the desktop, made of displays, windows and this process's application
 * entries, so that grabs can start without waiting for a fetch. Warming, refreshing and listing
 * windows all read the screen source through fetch and store the result with applyContent, which
 * replaces the cache under one lock. Screen notifications lead to invalidate, which drops the
 * dated content and starts a background warm-up. The screen source, the clock and the callbacks
 * are called with the lock released, so slow work there does not block readers of the cache.
 * Background tasks hold the engine weakly and give up when it is gone.
 */
#include "CaptureEngine.h"

#include "CaptureEngineState.h"

#include "KivCapture/DesktopScreenSource.h"
#include "KivKit/Screen/ScreenPermission.h"
#include "Platform/MainQueue.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <chrono>
#include <limits>

namespace {

// The steady clock does not jump when the system time is set, so content ages stay correct.
double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

CaptureEngine& CaptureEngine::shared()
{
    // Never destroyed: background work may still hold it while the process ends.
    static CaptureEngine* engine = [] {
        auto created = create(std::make_shared<DesktopScreenSource>());
        auto* raw = created.get();
        // This heap-allocated pointer is never deleted. It holds the reference that keeps
        // weak_from_this working for the shared engine.
        new std::shared_ptr<CaptureEngine>(std::move(created));
        return raw;
    }();
    return *engine;
}

std::shared_ptr<CaptureEngine> CaptureEngine::create(std::shared_ptr<ScreenSource> source, Clock clock)
{
    std::shared_ptr<CaptureEngine> engine(new CaptureEngine(std::move(source), std::move(clock)));
    // Has to follow construction, because the observer needs a weak pointer and that exists only
    // once a shared_ptr owns the engine.
    engine->d->observeScreens(engine);
    return engine;
}

CaptureEngine::CaptureEngine(std::shared_ptr<ScreenSource> source, Clock clock)
    : d(std::make_unique<Private>())
{
    d->source = std::move(source);
    // An empty clock selects the steady clock.
    d->clock = clock ? std::move(clock) : Clock(&steadySeconds);
}

// The observer is released from its unique_ptr first, so it is not deleted on this thread.
// deleteLater leaves that to the event loop of the thread it lives in.
CaptureEngine::~CaptureEngine()
{
    // Background work may let go of the engine last, off the main thread that owns the observer.
    if (d->observer)
        d->observer.release()->deleteLater();
}

void CaptureEngine::Private::observeScreens(const std::shared_ptr<CaptureEngine>& engine)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Without a GUI application, or off the main thread, no screen is observed and only direct
    // calls to invalidate drop the content.
    if (!app || !MainQueue::isMainThread())
        return;
    // Serves as the context of every connection below, so deleting it disconnects them all.
    observer = std::make_unique<QObject>();
    // A strong pointer in the connections would keep the engine alive for as long as its own
    // observer exists.
    const std::weak_ptr<CaptureEngine> weak = engine;
    const auto changed = [weak] {
        if (auto strong = weak.lock())
            strong->invalidate();
    };
    const auto follow = [this, changed](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, observer.get(), changed);
    };
    for (QScreen* screen : QGuiApplication::screens())
        follow(screen);
    QObject::connect(app, &QGuiApplication::screenAdded, observer.get(), [follow, changed](QScreen* screen) {
        // The new screen needs its own geometry connection, because the loop above covered only
        // the screens present at the start.
        follow(screen);
        changed();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, observer.get(), changed);
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, observer.get(), changed);
}

void CaptureEngine::setSource(std::shared_ptr<ScreenSource> source)
{
    std::lock_guard guard(d->lock);
    d->source = std::move(source);
    d->displays.clear();
    d->displayOrder.clear();
    d->ownApps.clear();
    d->windows.clear();
    d->lastContent.reset();
    // Lets the next unforced warm take its throw-away image again, this time from the new source.
    d->warmedCapture = false;
}

std::shared_ptr<ScreenSource> CaptureEngine::source() const
{
    std::lock_guard guard(d->lock);
    return d->source;
}

void CaptureEngine::setClock(Clock clock)
{
    std::lock_guard guard(d->lock);
    d->clock = clock ? std::move(clock) : Clock(&steadySeconds);
}

void CaptureEngine::setScreenChangeHandler(std::function<void()> handler)
{
    std::lock_guard guard(d->lock);
    d->screenChangeHandler = std::move(handler);
}

double CaptureEngine::Private::now() const
{
    // The clock is copied under the lock and called outside it, so a supplied clock may take its
    // time or call the engine.
    Clock current;
    {
        std::lock_guard guard(lock);
        current = clock;
    }
    return current();
}

// Copies the three values under one lock, so a grab works with a source, displays and own entries
// that belong together.
CaptureEngine::Private::Snapshot CaptureEngine::Private::snapshot() const
{
    std::lock_guard guard(lock);
    return Snapshot { source, displays, ownApps };
}

// Does not touch the cache; callers decide whether to pass the result to applyContent. Returns
// none without a source.
std::optional<ShareableContent> CaptureEngine::Private::fetch(bool onScreenWindowsOnly) const
{
    const std::shared_ptr<ScreenSource> current = snapshot().source;
    if (!current)
        return std::nullopt;
    return current->fetchContent(onScreenWindowsOnly);
}

// Lists the windows and finds the own entries before taking the lock, then replaces the cache in
// one step so readers see either the old state or the new one.
void CaptureEngine::applyContent(const ShareableContent& content)
{
    const std::shared_ptr<ScreenSource> current = source();
    const QList<WindowInfo> windows = listShareableWindows(content,
        current ? current->windowList() : QList<RawWindowEntry>(), QCoreApplication::applicationPid());
    const double now = d->now();

    QList<ContentApplication> own;
    for (const ContentApplication& application : content.applications) {
        if (application.processID == QCoreApplication::applicationPid())
            own.append(application);
    }
    std::lock_guard guard(d->lock);
    d->displays.clear();
    d->displayOrder.clear();
    for (const ContentDisplay& display : content.displays) {
        // The first entry of a repeated id wins: ids 1, 2, 1 give the order 1, 2.
        if (d->displays.contains(display.displayID))
            continue;
        d->displays.insert(display.displayID, display);
        d->displayOrder.append(display.displayID);
    }
    // Content that does not mention this process leaves the known entries in place, so its windows
    // can still be excluded from grabs.
    if (!own.isEmpty())
        d->ownApps = own;
    d->windows = windows;
    d->lastContent = Private::Applied { content, now };
}

void CaptureEngine::loadOwnApps()
{
    {
        std::lock_guard guard(d->lock);
        if (!d->ownApps.isEmpty())
            return;
    }
    // Asks for more than the on-screen windows, unlike the other fetches. The content is therefore
    // not applied to the cache; only the own entries are taken from it.
    const std::optional<ShareableContent> content = d->fetch(false);
    if (!content)
        return;
    QList<ContentApplication> own;
    for (const ContentApplication& application : content->applications) {
        if (application.processID == QCoreApplication::applicationPid())
            own.append(application);
    }
    if (own.isEmpty())
        return;
    std::lock_guard guard(d->lock);
    // Tested again because another thread may have stored the entries while this one was fetching
    // without the lock.
    if (d->ownApps.isEmpty())
        d->ownApps = own;
}

std::optional<ShareableContent> CaptureEngine::refresh(double maxAge)
{
    std::optional<Private::Applied> last;
    {
        std::lock_guard guard(d->lock);
        last = d->lastContent;
    }
    // The comparison is strict: with maxAge 1, content aged 0.9 seconds is reused and content aged
    // exactly 1 second is fetched anew. A failed fetch returns none and leaves the cache as it
    // was.
    if (last && maxAge > d->now() - last->at)
        return last->content;
    std::optional<ShareableContent> content = d->fetch(true);
    if (content)
        applyContent(*content);
    return content;
}

void CaptureEngine::warm(bool force)
{
    if (!ScreenPermission::isScreenCaptureGranted())
        return;
    bool wasWarmed = false;
    {
        // Reading and setting the flag under one lock means that of two simultaneous first calls
        // only one takes the image. It is set before the background work runs, so it records that
        // warming was requested, not that it succeeded.
        std::lock_guard guard(d->lock);
        wasWarmed = d->warmedCapture;
        d->warmedCapture = true;
    }
    std::optional<ScreenTarget> target;
    if (force || !wasWarmed) {
        const QList<ScreenTarget> targets = ScreenTarget::all();
        if (!targets.isEmpty())
            target = targets.first();
    }
    const std::weak_ptr<CaptureEngine> weak = weak_from_this();
    GlobalQueue::async([weak, target] {
        std::shared_ptr<CaptureEngine> engine = weak.lock();
        if (!engine)
            return;
        const std::optional<ShareableContent> content = engine->d->fetch(true);
        if (!content)
            return;
        engine->applyContent(*content);
        // Returns at once if applyContent has just found the own entries.
        engine->loadOwnApps();
        if (!target)
            return;
        const ContentDisplay* display = nullptr;
        for (const ContentDisplay& candidate : content->displays) {
            if (candidate.displayID == target->displayID) {
                display = &candidate;
                break;
            }
        }
        // If the chosen screen is not in the content, the first display stands in for it.
        if (!display && !content->displays.isEmpty())
            display = &content->displays.first();
        if (!display)
            return;
        // Taken after loadOwnApps so that the request can exclude this process's windows.
        const Private::Snapshot snap = engine->d->snapshot();
        CaptureRequest request = Private::wholeDisplayRequest(*target, snap.ownApps, {});
        request.filter.displayID = display->displayID;
        request.throwAway = true;
        if (snap.source)
            snap.source->capture({ request });
    });
}

void CaptureEngine::rewarmIfStale(double threshold)
{
    if (!ScreenPermission::isScreenCaptureGranted())
        return;
    // Without cached content the age stays infinite and any finite threshold leads to a refresh.
    // With a threshold of 30, an age of 12 returns early and an age of 30 refreshes.
    double age = std::numeric_limits<double>::infinity();
    std::optional<double> at;
    {
        std::lock_guard guard(d->lock);
        if (d->lastContent)
            at = d->lastContent->at;
    }
    if (at)
        age = d->now() - *at;
    if (age < threshold)
        return;
    const std::weak_ptr<CaptureEngine> weak = weak_from_this();
    GlobalQueue::async([weak] {
        if (std::shared_ptr<CaptureEngine> engine = weak.lock()) {
            if (const std::optional<ShareableContent> content = engine->d->fetch(true))
                engine->applyContent(*content);
        }
        // The engine is locked anew, so it may be destroyed between the two fetches. The own
        // entries are looked up even if the first fetch failed.
        if (std::shared_ptr<CaptureEngine> engine = weak.lock())
            engine->loadOwnApps();
    });
}

void CaptureEngine::invalidate()
{
    std::function<void()> handler;
    {
        std::lock_guard guard(d->lock);
        // Only the dated content is dropped. The displays, own entries and window list stay usable
        // until the refresh replaces them.
        d->lastContent.reset();
        handler = d->screenChangeHandler;
    }
    // Queues the refresh before the handler runs; the handler is called unlocked and so may use
    // the engine.
    warm(false);
    if (handler)
        handler();
}

void CaptureEngine::listWindows(std::function<void(QList<WindowInfo>)> completion)
{
    const std::weak_ptr<CaptureEngine> weak = weak_from_this();
    GlobalQueue::async([weak, completion = std::move(completion)]() mutable {
        // The result is ignored because the list is read from the cache below, which still holds
        // the previous windows if the fetch fails.
        if (std::shared_ptr<CaptureEngine> engine = weak.lock())
            engine->refresh(1);
        QList<WindowInfo> windows;
        if (std::shared_ptr<CaptureEngine> engine = weak.lock()) {
            std::lock_guard guard(engine->d->lock);
            windows = engine->d->windows;
        }
        // The completion is queued even when the engine is gone, with an empty list, so the caller
        // always gets an answer.
        MainQueue::async(
            [windows = std::move(windows), completion = std::move(completion)] { completion(windows); });
    });
}

CaptureEngine::CacheState CaptureEngine::cacheState() const
{
    std::lock_guard guard(d->lock);
    CacheState state;
    state.displayIDs = d->displayOrder;
    for (const ContentApplication& application : d->ownApps)
        state.ownApps.append(application.processID);
    state.windows = d->windows;
    if (d->lastContent)
        state.lastContentAt = d->lastContent->at;
    state.warmedCapture = d->warmedCapture;
    return state;
}
