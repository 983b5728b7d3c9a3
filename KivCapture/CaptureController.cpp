// The controller's construction and its entry points: the busy rule, the screen-access gate, the
// dispatch of every capture mode, the countdown and the repeat of the last areas.
#include "KivCapture/CaptureController.h"
#include "KivKit/CallIfSet.h"

#include "KivCapture/RectText.h"
#include "KivKit/Image/PngWriter.h"
#include "KivKit/Kiv.h"
#include "KivKit/Screen/ScreenPermission.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"
#include "Platform/Numbers.h"
#include "Platform/SoundPlayer.h"
#include "Platform/UserDefaults.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const char* yesNo(bool value)
{
    return value ? "true" : "false";
}

// Halves away from zero, as every pixel rounding of the capture path.
double roundHalfAway(double value)
{
    return std::round(value);
}

// The size in pixels of the screen with the most pixels: the most a shot of this capture can be.
QSize largestScreenPixelSize()
{
    // A default QSize is -1 by -1, which is what comes back when there are no screens.
    QSize largest;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const qreal ratio = screen->devicePixelRatio();
        // Geometry is in device-independent points and the ratio turns it into pixels. Rounding up
        // keeps a fractional ratio from coming out short: 1707 points at 1.5 are 2560.5, counted
        // as 2561.
        const QSize size(int(std::ceil(screen->geometry().width() * ratio)),
            int(std::ceil(screen->geometry().height() * ratio)));
        if (qint64(size.width()) * size.height() > qint64(largest.width()) * largest.height())
            largest = size;
    }
    return largest;
}

} // namespace

// The static local is initialised once, on the first call, and the object is never deleted, so its
// destructor does not run at exit. Desktop events are attached here and not in the constructor: a
// controller built directly over other services has to call observeDesktop itself to receive them.
CaptureController& CaptureController::shared()
{
    static CaptureController* controller = [] {
        auto* created = new CaptureController(Services::standard());
        observeDesktop(*created);
        return created;
    }();
    return *controller;
}

// The parameter has the same name as the member and is moved from, so the body must write
// this->services; plain services would mean the emptied parameter.
CaptureController::CaptureController(Services services, QObject* parent)
    : QObject(parent)
    , services(std::move(services))
{
    // The keep-warm timer: every two minutes, give or take (a coarse timer may fire late).
    keepWarmTimer = new QTimer(this);
    keepWarmTimer->setTimerType(Qt::VeryCoarseTimer);
    keepWarmTimer->setInterval(static_cast<int>(keepWarmInterval * 1000));
    connect(keepWarmTimer, &QTimer::timeout, this, &CaptureController::keepWarmTick);
    keepWarmTimer->start();

    QPointer<CaptureController> self(this);
    // Queued, so the engine is warmed after construction has returned. The QPointer turns null if
    // the controller is destroyed first, and the task then does nothing.
    MainQueue::async([self] {
        if (self && self->services.engine)
            self->services.engine->warm(false);
    });
    if (this->services.clock) {
        this->services.clock->after(firstWarmupDelay, [self] {
            if (!self)
                return;
            self->overlayHost().prewarm();
            self->prerollShutterSound();
        });
    }
}

CaptureController::~CaptureController() = default;

// Each state covers another phase: session an open overlay, countdown the timer, scroll a
// scrolling capture, preparing a direct grab whose callback is still due. The countdown counts as
// long as the optional holds a task, even a cancelled one, so whoever ends it must also reset it.
bool CaptureController::isBusy() const
{
    return session || countdown || scroll || preparing;
}

// On false the permission flow has already been started, so callers only return, answering their
// completion handler first if they have one.
bool CaptureController::passesScreenGate()
{
    if (ScreenPermission::isScreenCaptureGranted())
        return true;
    runPermissionFlow();
    return false;
}

void CaptureController::runPermissionFlow()
{
    // The hook is copied before the call, so it stays alive even if it replaces itself while
    // running. Returning true means it has dealt with the matter, and the explainer is left out.
    const auto hook = Kiv::shared().onMissingScreenPermission;
    if (hook && hook())
        return;
    callIfSet(services.showPermissionExplainer);
}

void CaptureController::beginCapture()
{
    // The grab itself (and the overlay that may follow, which holds on its own) comes first.
    ForegroundWork::note(foregroundSpan);
    callIfSet(services.dismissToast);
    // Must be read before an overlay can take the focus. applyDeactivationRule uses it after the
    // capture to tell whether the user was in one of the application's own windows.
    ownKeyWindow = services.hasKeyWindow && services.hasKeyWindow();
    callIfSet(services.noteFrontWindow);
}

// The checks run in a fixed order: move to the main thread, hand timed captures on, refuse when
// busy, pass the permission gate. Only then is the state of the desktop noted and the mode
// dispatched, either to the overlay or straight to a grab.
void CaptureController::start(CaptureMode mode, std::optional<ThenAction> then)
{
    if (!MainQueue::isMainThread()) {
        QPointer<CaptureController> self(this);
        MainQueue::async([self, mode, then] {
            if (self)
                self->start(mode, then);
        });
        return;
    }
    // Handled before the busy test, because a running countdown would be refused there while
    // startTimed replaces it. The shot itself comes back through here as an area capture once the
    // countdown ends.
    if (mode == CaptureMode::timed) {
        startTimed(static_cast<int>(AppSettings::shared().timerSeconds()), then);
        return;
    }
    if (isBusy()) {
        qCInfo(lcCapture, "hotkey ignored, busy: session %s countdown %s scroll %s preparing %s",
            yesNo(static_cast<bool>(session)), yesNo(countdown.has_value()), yesNo(static_cast<bool>(scroll)),
            yesNo(preparing));
        return;
    }
    if (!passesScreenGate())
        return;
    beginCapture();
    // The writer's workers sleep or have ended since the last save: they wake now, while the
    // screen is grabbed or the area chosen, not when the shot waits for its file.
    PngWriter::prepare(largestScreenPixelSize());
    // Collected before any overlay opens, so that it describes the application the user was in.
    // The window title may still arrive while the area is being chosen.
    const PendingContextPtr pending = gatherContext();

    switch (mode) {
    case CaptureMode::area:
        return openOverlay(OverlayPurpose::image(CaptureMode::area), false, then, pending, {});
    case CaptureMode::append:
        return openOverlay(OverlayPurpose::image(CaptureMode::append), false, then, pending, {});
    case CaptureMode::window:
        // A window capture has no purpose of its own: it is an area overlay opened with the window
        // flag set.
        return openOverlay(OverlayPurpose::image(CaptureMode::area), true, then, pending, {});
    case CaptureMode::fullscreen: {
        const std::optional<ScreenTarget> target
            = services.targetUnderMouse ? services.targetUnderMouse() : std::nullopt;
        if (!target) {
            captureFailed();
            return;
        }
        // Set before the grab is requested, since captureScreen clears it in the callback. Set
        // afterwards, a callback that ran at once would leave the controller busy for good.
        preparing = true;
        return captureScreen(*target, pending, then);
    }
    case CaptureMode::repeatLast:
        // Without a stored area the user chooses one in the overlay. repeatLastArea does the same
        // when the stored one lies on no present screen.
        if (const std::optional<QRectF> rect = lastArea())
            return repeatLastArea(then, pending, *rect);
        return openOverlay(OverlayPurpose::image(CaptureMode::area), false, then, pending, {});
    case CaptureMode::scrolling:
    case CaptureMode::scrollingReverse:
    case CaptureMode::scrollingHorizontal: {
        // This path has not set preparing yet, so a refusal can return without undoing anything.
        if (!confirmAutoScroll())
            return;
#ifndef NDEBUG
        // A developer rectangle scrolls without the overlay; a rectangle on no screen falls back.
        if (const std::optional<QString> text
            = services.debugScrollRect ? services.debugScrollRect() : std::nullopt) {
            if (const std::optional<QRectF> rect = parseDebugScrollRect(*text)) {
                const QList<ScreenTarget> targets
                    = services.allTargets ? services.allTargets() : QList<ScreenTarget> {};
                if (const std::optional<ScreenTarget> target = ScreenTarget::forRect(targets, *rect))
                    return beginScrolling(*target, mapOntoTarget(*rect, *target), OverlayPurpose::image(mode),
                        {}, pending->context, then);
            }
        }
#endif
        return openOverlay(OverlayPurpose::image(mode), false, then, pending, {});
    }
    case CaptureMode::timed:
        break;
    }
}

void CaptureController::startTimed(int seconds, std::optional<ThenAction> then)
{
    if (!MainQueue::isMainThread()) {
        QPointer<CaptureController> self(this);
        MainQueue::async([self, seconds, then] {
            if (self)
                self->startTimed(seconds, then);
        });
        return;
    }
    if (!passesScreenGate())
        return;
    // A running countdown does not refuse the call: it is replaced.
    if (session || scroll || preparing)
        return;
    // The cancelled task stays in the member until scheduleCountdownTick assigns the next one a
    // few lines on.
    if (countdown)
        countdown->cancel();
    // Zero and negative values count as one second, so there is always at least one tick before
    // the capture.
    const int n = std::max(seconds, 1);
    callIfSet(onCountdown, std::optional<int>(n));
    // Each countdown gets a counter of its own, shared by its chain of ticks.
    scheduleCountdownTick(std::make_shared<int>(n), then);
}

// A countdown is a chain of one-second tasks, each replacing the last in the member, so cancelling
// the member stops whichever tick is due next. Requires services.clock to be set.
void CaptureController::scheduleCountdownTick(
    const std::shared_ptr<int>& counter, std::optional<ThenAction> then)
{
    QPointer<CaptureController> self(this);
    countdown = services.clock->after(1.0, [self, counter, then] {
        if (self)
            self->countdownTick(counter, then);
    });
}

// With 3 seconds the hook has already been told 3. The first tick reads 3 and reports 2, the
// second reads 2 and reports 1, and the third reads 1, reports none and starts the capture.
void CaptureController::countdownTick(const std::shared_ptr<int>& counter, std::optional<ThenAction> then)
{
    const int k = (*counter)--;
    if (k <= 1) {
        // Must come before start, whose busy test would otherwise see this countdown and refuse
        // the capture it was meant to lead to.
        countdown.reset();
        callIfSet(onCountdown, std::optional<int>());
        start(CaptureMode::area, then);
        return;
    }
    callIfSet(onCountdown, std::optional<int>(k - 1));
    scheduleCountdownTick(counter, then);
}

void CaptureController::cancelCountdown()
{
    if (!countdown)
        return;
    countdown->cancel();
    countdown.reset();
    callIfSet(onCountdown, std::optional<int>());
}

void CaptureController::selectRegion(OCRCaptureMode mode, RegionHandler completion)
{
    if (!MainQueue::isMainThread()) {
        QPointer<CaptureController> self(this);
        MainQueue::async([self, mode, completion] {
            if (self)
                self->selectRegion(mode, completion);
            else if (completion)
                completion(std::nullopt);
        });
        return;
    }
    // Holds completion by reference, so it may be used only within this call and must not be
    // stored or queued.
    const auto answerNone = [&completion] { callIfSet(completion, std::optional<RegionGrab>()); };
    if (session) {
        // The text shortcut pressed again over a text overlay means: the same area as last time.
        // That overlay's own request receives it; this one receives nothing.
        const OverlayPurpose purpose = session->purpose();
        if (purpose.isOCR()) {
            OverlayOutcome outcome = OverlayOutcome::cancel(purpose);
            outcome.kind = OverlayOutcome::Kind::repeatOCR();
            // A copy of the shared pointer keeps the overlay session alive during end, even if the
            // member is cleared while that call is running.
            const std::shared_ptr<OverlaySessionLink> open = session;
            open->end(outcome);
        }
        return answerNone();
    }
    if (countdown || scroll || preparing)
        return answerNone();
    if (!passesScreenGate())
        return answerNone();
    beginCapture();
    const PendingContextPtr pending = gatherContext();
    switch (mode) {
    case OCRCaptureMode::window:
        return openOverlay(
            OverlayPurpose::ocr(OCRCaptureMode::area), true, std::nullopt, pending, completion);
    case OCRCaptureMode::repeatLast:
        return repeatLastTextArea(pending, completion);
    case OCRCaptureMode::area:
    case OCRCaptureMode::scrolling:
    case OCRCaptureMode::qr:
    case OCRCaptureMode::table:
        return openOverlay(OverlayPurpose::ocr(mode), false, std::nullopt, pending, completion);
    }
}

// Does not test for a busy controller or for permission itself: start has done both before it gets
// here. The rectangle is in desktop coordinates and becomes local to its screen before the grab.
void CaptureController::repeatLastArea(
    std::optional<ThenAction> then, const PendingContextPtr& pending, const QRectF& rect)
{
    const QList<ScreenTarget> targets = services.allTargets ? services.allTargets() : QList<ScreenTarget> {};
    const std::optional<ScreenTarget> target = ScreenTarget::forRect(targets, rect);
    if (!target)
        return openOverlay(OverlayPurpose::image(CaptureMode::area), false, then, pending, {});
    preparing = true;
    captureStoredArea(*target, mapOntoTarget(rect, *target), pending, then);
}

void CaptureController::repeatLastTextArea(const PendingContextPtr& pending, RegionHandler completion)
{
    std::optional<QRectF> rect = lastOCRArea();
    // The last image area stands in only when no text area is stored. A text area that no longer
    // matches a screen leads to the overlay instead.
    if (!rect)
        rect = lastArea();
    const QList<ScreenTarget> targets = services.allTargets ? services.allTargets() : QList<ScreenTarget> {};
    const std::optional<ScreenTarget> target = rect ? ScreenTarget::forRect(targets, *rect) : std::nullopt;
    if (!target)
        return openOverlay(
            OverlayPurpose::ocr(OCRCaptureMode::area), false, std::nullopt, pending, completion);
    preparing = true;
    captureStoredTextArea(*target, mapOntoTarget(*rect, *target), pending, completion);
}

std::optional<QRectF> CaptureController::lastArea() const
{
    return storedArea(lastAreaKey);
}

std::optional<QRectF> CaptureController::lastOCRArea() const
{
    return storedArea(lastOCRAreaKey);
}

std::optional<QRectF> CaptureController::storedArea(const QString& key)
{
    const std::optional<QString> text = UserDefaults::standard().stringValue(key);
    if (!text)
        return std::nullopt;
    const std::optional<QRectF> rect = RectText::parse(*text);
    // Written as a negated comparison so that NaN is refused too: NaN >= 1 is false, whereas a
    // test for width < 1 would let it through.
    if (!rect || !(rect->width() >= 1) || !(rect->height() >= 1))
        return std::nullopt;
    return rect;
}

// Edges are rounded, not origin and size, so both sides land on whole pixels. At scale 1.5 on a
// screen starting at x 1440, a rectangle at x 1540.3 and 100 wide has local edges 100.3 and 200.3,
// that is 150.45 and 300.45 pixels. They round to 150 and 300, giving x 100 and width 100.
QRectF CaptureController::mapOntoTarget(const QRectF& rect, const ScreenTarget& target)
{
    QRectF local = rect.translated(-target.cgFrame.x(), -target.cgFrame.y());
    // Cuts off what hangs over the screen's edge. A rectangle wholly outside becomes empty.
    local = local.intersected(QRectF(0, 0, target.cgFrame.width(), target.cgFrame.height()));
    const double s = target.scale;
    const double x0 = roundHalfAway(local.left() * s) / s;
    const double y0 = roundHalfAway(local.top() * s) / s;
    const double x1 = roundHalfAway(local.right() * s) / s;
    const double y1 = roundHalfAway(local.bottom() * s) / s;
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

std::optional<QRectF> CaptureController::parseDebugScrollRect(const QString& text)
{
    QList<double> numbers;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const std::optional<double> value = Numbers::parseReal(piece.trimmed());
        // Only plain finite numbers: a rectangle of infinities would reach the screen arithmetic.
        if (value && std::isfinite(*value))
            numbers.append(*value);
    }
    // Counted after empty, unreadable and non-finite pieces have been dropped: "1,2,,3,4" still
    // gives four numbers, "1,2,3" gives none.
    if (numbers.size() != 4)
        return std::nullopt;
    return QRectF(numbers[0], numbers[1], numbers[2], numbers[3]);
}

long long CaptureController::millisecondsBetween(double earlier, double later)
{
    // Scaled before rounding, so fractions of a second survive: 10.0 and 10.25 give 250. The
    // result is negative when later precedes earlier.
    return static_cast<long long>(std::llround((later - earlier) * 1000.0));
}
