// Opening the selection overlay over frozen screens, and acting on the outcome it ends with.
#include "KivCapture/CaptureController.h"

#include "KivCapture/RectText.h"
#include "KivKit/Kiv.h"
#include "KivKit/Screen/ScreenPermission.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/Log.h"
#include "Platform/UserDefaults.h"
#include "Platform/X11OwnWindows.h"

#include <memory>

// The freeze of one overlay, shared by the opener, the bounded wait, the late delivery and the end
// of the overlay. Whichever of the images and the time limit comes first opens the overlay; images
// that come later go into the open overlay.
struct CaptureController::FreezeTask {
    CaptureCancelFlag cancelled = std::make_shared<std::atomic<bool>>(false);
    bool waitEnded = false;
    KitClock::Task deadline;
    // Runs once, when the wait ends (with the images, or none at the time limit).
    std::function<void(std::optional<FrozenImages>)> endWait;
    // Images that arrive after the overlay opened without them.
    std::function<void(const FrozenImages&)> lateDelivery;
    // The grab takes the windows that are never captured (Home) off the screen and puts them back
    // when it is done; until the overlay is up they stay off, or they would flash back before it.
    std::unique_ptr<X11OwnWindows::HiddenHold> hold;

    void finishWait(std::optional<FrozenImages> images)
    {
        if (waitEnded)
            return;
        waitEnded = true;
        deadline.cancel();
        // Taken out first: the closure holds what holds this task.
        if (auto run = std::exchange(endWait, {}))
            run(std::move(images));
        // The overlay, if it opened, holds them now.
        hold.reset();
    }

    void arrived(const FrozenImages& images)
    {
        if (!waitEnded) {
            finishWait(images);
            return;
        }
        if (auto deliver = std::exchange(lateDelivery, {}))
            deliver(images);
    }
};

// What the overlay's finish callback carries to overlayFinished.
struct CaptureController::FinishContext {
    std::shared_ptr<FreezeTask> freeze;
    std::optional<ThenAction> then;
    PendingContextPtr pending;
    RegionHandler handler;
};

void CaptureController::openOverlay(const OverlayPurpose& purpose, bool windowMode,
    std::optional<ThenAction> then, const PendingContextPtr& pending, RegionHandler handler)
{
    const QList<ScreenTarget> targets = services.allTargets ? services.allTargets() : QList<ScreenTarget> {};
    const bool frozenStyle
        = purpose.isOCR() || AppSettings::shared().selectionStyle() == SelectionStyle::advanced;

    auto finish = std::make_shared<FinishContext>();
    finish->then = then;
    finish->pending = pending;
    finish->handler = std::move(handler);

    const bool advanced = frozenStyle && !targets.isEmpty();
    if (advanced) {
        auto freeze = std::make_shared<FreezeTask>();
        freeze->hold = std::make_unique<X11OwnWindows::HiddenHold>();
        finish->freeze = freeze;
        QPointer<CaptureController> self(this);
        freeze->endWait = [self, finish, targets, purpose, windowMode](std::optional<FrozenImages> images) {
            if (!self)
                return;
            self->preparing = false;
            self->presentOverlay(std::move(images), finish, targets, purpose, windowMode, true);
        };
        const QSet<quint32> keep
            = services.keptOwnWindows ? services.keptOwnWindows(purpose.isImage()) : QSet<quint32> {};
        services.engine->freeze(
            targets, true, keep, [freeze](FrozenImages images) { freeze->arrived(images); },
            freeze->cancelled);
    } else if (!frozenStyle && purpose.isImage()) {
        // The classic style grabs the live screen after the selection: the welcome window must not
        // be in it. It is made transparent, not closed, and comes back with the outcome.
        if (auto restore = std::exchange(restoreWelcomeWindows, {}))
            restore();
        if (services.hideWelcomeWindows)
            restoreWelcomeWindows = services.hideWelcomeWindows();
    }

    // Only a press of the last few seconds is the press that opened this overlay.
    const double pressed = services.lastPressUptime ? services.lastPressUptime() : 0;
    const double now = services.uptime ? services.uptime() : 0;
    if (pressed > 0 && now - pressed < 5.0) {
        qCInfo(lcCapture, "open overlay %lld ms after hotkey, last ghost %lld s ago",
            millisecondsBetween(pressed, now), static_cast<long long>(now - OverlayHost::lastShownAt()));
    }

    if (!finish->freeze) {
        presentOverlay(std::nullopt, finish, targets, purpose, windowMode, false);
        return;
    }
    const std::shared_ptr<FreezeTask> freeze = finish->freeze;
    if (freeze->waitEnded)
        return;
    preparing = true;
    freeze->deadline = services.clock->after(freezeWait, [freeze] { freeze->finishWait(std::nullopt); });
}

void CaptureController::presentOverlay(std::optional<FrozenImages> images,
    const std::shared_ptr<FinishContext>& finish, QList<ScreenTarget> targets, const OverlayPurpose& purpose,
    bool windowMode, bool advanced)
{
    if (images && !images->isEmpty()) {
        for (ScreenTarget& target : targets) {
            const auto it = images->constFind(target.displayID);
            target.frozen = it != images->constEnd() ? std::optional<QImage>(it.value()) : std::nullopt;
        }
    }

    QPointer<CaptureController> self(this);
    OverlayHost::Request request;
    request.targets = targets;
    request.purpose = purpose;
    request.advanced = advanced;
    request.windowMode = windowMode;
    request.liveText = liveText;
    request.onFocusTakenEarly = [self](const QString& identifier) {
        if (self)
            self->noteFocusTaken(identifier);
    };
    request.onFinish = [self, finish](const OverlayOutcome& outcome) {
        if (self)
            self->overlayFinished(outcome, finish);
    };

    const std::shared_ptr<OverlaySessionLink> link = overlayHost().create(std::move(request));
    session = link;
    // While the overlay is open the user is selecting: background work holds off.
    overlayHold = ForegroundWork::hold();
    link->begin();
    if (link->hasEnded())
        return;

    if (images) {
        link->noteFrozenAtOpen();
        if (images->isEmpty() && !ScreenPermission::isScreenCaptureGranted())
            endWithPermissionFlow(link);
        return;
    }
    if (finish->freeze) {
        const std::weak_ptr<OverlaySessionLink> weakSession = link;
        finish->freeze->lateDelivery = [self, weakSession](const FrozenImages& late) {
            if (self)
                self->deliverLateFrozen(late, weakSession);
        };
    }
}

void CaptureController::deliverLateFrozen(
    const FrozenImages& images, const std::weak_ptr<OverlaySessionLink>& weakSession)
{
    const std::shared_ptr<OverlaySessionLink> link = weakSession.lock();
    if (!link || link->hasEnded())
        return;
    // Nothing at all with access granted: the overlay stays over the live screens and the
    // selection is grabbed live.
    if (!images.isEmpty() || ScreenPermission::isScreenCaptureGranted()) {
        for (auto it = images.constBegin(); it != images.constEnd(); ++it)
            link->setFrozenImage(it.key(), it.value());
        return;
    }
    endWithPermissionFlow(link);
}

void CaptureController::endWithPermissionFlow(const std::shared_ptr<OverlaySessionLink>& link)
{
    link->end(OverlayOutcome::cancel(link->purpose()));
    runPermissionFlow();
}

void CaptureController::overlayFinished(
    const OverlayOutcome& outcome, const std::shared_ptr<FinishContext>& finish)
{
    if (finish->freeze) {
        finish->freeze->cancelled->store(true);
        finish->freeze->lateDelivery = nullptr;
    }
    session.reset();
    overlayHold.reset();
    if (services.scheduleMemoryTrim)
        services.scheduleMemoryTrim(memoryTrimDelay);
    QPointer<CaptureController> self(this);
    const std::optional<ThenAction> then = outcome.then ? outcome.then : finish->then;
    const ShotContext context = finish->pending ? finish->pending->context : ShotContext {};
    handleOutcome(outcome, then, context, finish->handler);
    if (self)
        reportClash();
}

void CaptureController::handleOutcome(const OverlayOutcome& outcome, std::optional<ThenAction> then,
    const ShotContext& context, RegionHandler handler)
{
    if (auto restore = std::exchange(restoreWelcomeWindows, {}))
        restore();

    const auto answerNone = [&handler] {
        if (handler)
            handler(std::nullopt);
    };
    switch (outcome.kind.which()) {
    case OverlayOutcome::Kind::Case::cancel:
        applyDeactivationRule();
        return answerNone();
    case OverlayOutcome::Kind::Case::region:
        return handleRegion(outcome, then, context, std::move(handler));
    case OverlayOutcome::Kind::Case::screen: {
        if (!outcome.target)
            return;
        const ScreenTarget& target = *outcome.target;
        if (target.frozen && !target.frozen->isNull()) {
            const double scale = target.frozen->width() / std::max(target.cgFrame.width(), 1.0);
            auto shot = std::make_shared<Shot>(*target.frozen, scale, QDateTime::currentDateTime(), context,
                target.cgFrame, std::nullopt, false);
            return deliver(shot, CaptureMode::fullscreen, then);
        }
        preparing = true;
        return captureScreen(target, std::make_shared<PendingContext>(context), then);
    }
    case OverlayOutcome::Kind::Case::timed:
        answerNone();
        return startTimed(static_cast<int>(AppSettings::shared().timerSeconds()), then);
    case OverlayOutcome::Kind::Case::imageArea:
        answerNone();
        return start(CaptureMode::area, std::nullopt);
    case OverlayOutcome::Kind::Case::repeatOCR:
        return repeatLastTextArea(
            std::make_shared<PendingContext>(context), [handler](std::optional<RegionGrab> grab) {
                if (handler)
                    handler(std::move(grab));
            });
    case OverlayOutcome::Kind::Case::window:
        if (const std::optional<WindowInfo>& window = outcome.kind.windowInfo())
            return handleWindow(*window, outcome, then, context, std::move(handler));
        return answerNone();
    }
}

void CaptureController::handleRegion(const OverlayOutcome& outcome, std::optional<ThenAction> then,
    const ShotContext& focusedContext, RegionHandler handler)
{
    if (outcome.regions.isEmpty()) {
        if (handler)
            handler(std::nullopt);
        return;
    }
    const auto& [target, rect] = outcome.regions.first();
    const double scale = target.frozen && !target.frozen->isNull()
        ? target.frozen->width() / std::max(target.cgFrame.width(), 1.0)
        : target.scale;
    const QRectF global = rect.translated(target.cgFrame.x(), target.cgFrame.y());
    const ShotContext context = labelledForArea(focusedContext, global, outcome.purpose.isScrolling());

    if (outcome.purpose.isScrolling())
        return beginScrolling(target, rect, outcome.purpose, std::move(handler), context, then);

    QPointer<CaptureController> self(this);
    if (handler) {
        const OCRCaptureMode mode = outcome.purpose.ocrMode().value_or(OCRCaptureMode::area);
        const bool keepImage = outcome.keepImage;
        const bool pasteDirectly = outcome.pasteDirectly;
        const qsizetype asked = outcome.regions.size();
        // Stored once the region is handed over: the write takes longer than the crop, and a text
        // grab's reading waited for it.
        cropRegions(outcome.regions,
            [self, handler, keepImage, pasteDirectly, scale, global, mode, context, asked](
                QList<QImage> images) {
                // A region without an image is left out of a text grab; the log says so, since the text
                // then lacks part of what was selected.
                if (!images.isEmpty() && images.size() < asked)
                    qCInfo(lcCapture, "text grab: %lld of %lld regions without an image",
                        static_cast<long long>(asked - images.size()), static_cast<long long>(asked));
                if (self)
                    self->regionGrabFromImages(
                        images, handler, keepImage, pasteDirectly, scale, global, mode, context);
            });
        UserDefaults::standard().setString(lastOCRAreaKey, RectText::format(global));
        return;
    }

    const CaptureMode mode = outcome.purpose.captureMode().value_or(CaptureMode::area);
    if (mode == CaptureMode::area || mode == CaptureMode::append)
        UserDefaults::standard().setString(lastAreaKey, RectText::format(global));
    cropRegions(
        { outcome.regions.first() }, [self, context, global, scale, mode, then](QList<QImage> images) {
            if (self)
                self->shotFromRegions(images, context, global, scale, mode, then);
        });
}

void CaptureController::handleWindow(const WindowInfo& window, const OverlayOutcome& outcome,
    std::optional<ThenAction> then, const ShotContext& context, RegionHandler handler)
{
    auto pending = std::make_shared<PendingContext>(context);
    if (window.owner)
        pending->context.appName = window.owner;
    if (window.bundleID)
        pending->context.bundleID = window.bundleID;
    if (window.title && !window.title->isEmpty())
        pending->context.windowTitle = window.title;

    const bool shadow
        = handler ? false : (AppSettings::shared().captureWindowShadow() != outcome.invertShadow);
    const QList<ScreenTarget> targets = services.allTargets ? services.allTargets() : QList<ScreenTarget> {};
    const std::optional<ScreenTarget> screen = ScreenTarget::forRect(targets, window.frame);
    const QString colorSpace = screen ? screen->colorSpaceName : kColorSpaceSRGB;
    const double fallbackScale = screen ? screen->scale : 2.0;
    preparing = true;
    captureWindow(window, shadow, colorSpace, fallbackScale, pending, then, std::move(handler));
}
