// The session's life: opening on every screen, taking the focus, frozen images arriving, mode pills,
// and the one ending.
#include "KivCapture/OverlaySession.h"

#include "KivCapture/CaptureController.h"
#include "KivCapture/OverlayGeometry.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/Log.h"

#include <cmath>

namespace OverlaySessionLocal {

// Log text of an outcome's kind; a window is named by its id and size, never by its title.
QByteArray kindText(const OverlayOutcome::Kind& kind)
{
    using Case = OverlayOutcome::Kind::Case;
    switch (kind.which()) {
    case Case::window: {
        const std::optional<WindowInfo>& w = kind.windowInfo();
        if (!w)
            return "window";
        return QStringLiteral("window(id %1, %2 × %3)")
            .arg(w->id)
            .arg(static_cast<long long>(w->frame.width()))
            .arg(static_cast<long long>(w->frame.height()))
            .toUtf8();
    }
    case Case::cancel:
        return "cancel";
    case Case::region:
        return "region";
    case Case::screen:
        return "screen";
    case Case::timed:
        return "timed";
    case Case::imageArea:
        return "imageArea";
    case Case::repeatOCR:
        return "repeatOCR";
    }
    // The switch has no default label; this return covers a value outside the enumerators.
    return "?";
}

// Drops the fraction instead of rounding: 0.0129 seconds gives 12.
long long truncatedMs(double seconds)
{
    return static_cast<long long>(seconds * 1000.0);
}

} // namespace OverlaySessionLocal

using namespace OverlaySessionLocal;

// Only stores what it is given; begin() does the work. The surface must not be null even when
// there are no targets, because end() closes it on that path too. Most service callbacks are
// tested before use, but the clock is not.
OverlaySession::OverlaySession(QList<ScreenTarget> targets, const OverlayPurpose& purpose,
    ChromeModel& chrome, bool advanced, std::function<void(const OverlayOutcome&)> onFinish,
    Services services, std::unique_ptr<OverlaySurface> surface)
    : targets(std::move(targets))
    , currentPurpose(purpose)
    , advanced(advanced)
    , chrome(chrome)
    , onFinish(std::move(onFinish))
    , services(std::move(services))
    , windowsSurface(std::move(surface))
{ }

OverlaySession::~OverlaySession()
{
    // Never leave the pointer held back after the overlay is gone.
    slowWatchdog.cancel();
    // A session released before its delayed activation must not leave that timer pending.
    activation.cancel();
    flashWork.cancel();
    if (stopObserving)
        stopObserving();
    // end() has already popped the trap, so this is for a session dropped while still open. The
    // finish callback is not called from here.
    if (!ended && services.popEscape)
        services.popEscape(&escapeOwner);
}

// Without an uptime service each reading is 0, so differences between readings are 0 as well.
double OverlaySession::now() const
{
    return services.uptime ? services.uptime() : 0;
}

// Meaningful only once pressedAt is set, so callers test pressedAt > 0 first.
long long OverlaySession::msAfterPress(double uptime) const
{
    return CaptureController::millisecondsBetween(pressedAt, uptime);
}

// Runs once, and the session must already be owned by a shared_ptr because the later steps hold
// weak references to it. The windows are shown here; focus, the escape trap and the desktop
// observers follow in activate().
void OverlaySession::begin()
{
    if (begun || ended)
        return;
    begun = true;
    if (targets.isEmpty()) {
        endWithCancel();
        return;
    }
    const double pressed = services.takeLastPress ? services.takeLastPress() : 0;
    const double started = now();
    // A press counts as the start of the timings only when it is recent: pressed at 100 and
    // started at 100.2 is kept, started at 106 is not.
    if (pressed > 0 && started - pressed < 5.0)
        pressedAt = pressed;

    // The flag is stored before the windows are shown, so the hint belongs to one session even if
    // that one is cancelled at once. A session without targets has returned above and does not use
    // it up.
    if (!AppSettings::shared().seenCaptureHint()) {
        AppSettings::shared().setSeenCaptureHint(true);
        chrome.setShowFirstHint(true);
    }

    pointerGlobal = services.mouseLocation ? services.mouseLocation() : QPointF();
    pointerIndex = 0;
    // When no screen contains the pointer, index 0 stays, so the first target serves as the
    // pointer's screen.
    for (int i = 0; i < targets.size(); ++i) {
        if (OverlayGeometry::contains(targets[i].cgFrame, pointerGlobal)) {
            pointerIndex = i;
            break;
        }
    }

    OverlayHost::noteShown(started);
    // The four times mark the ends of three steps: t[0] is when the windows were built and t[3]
    // when they were committed. Both are handed to activate() for its log line.
    const std::array<double, 4> t = windowsSurface->show(*this);
    qCInfo(lcCapture, "overlay steps: order %lld ms, display %lld ms, flush %lld ms",
        truncatedMs(t[1] - t[0]), truncatedMs(t[2] - t[1]), truncatedMs(t[3] - t[2]));

    const std::weak_ptr<OverlaySession> weak = weak_from_this();
    const double builtAt = t[0], committedAt = t[3];
    // The handle is kept so that end() and the destructor can cancel the step. The weak reference
    // keeps the timer from prolonging the session's life.
    activation = services.clock->after(0.008, [weak, builtAt, committedAt] {
        if (const auto self = weak.lock(); self && !self->ended)
            self->activate(builtAt, committedAt);
    });
}

// Takes the focus first, then sets up what depends on the overlay being in use: the escape trap,
// the desktop observers and the window list.
void OverlaySession::activate(double builtAt, double committedAt)
{
    const double tA = now();
    windowsSurface->activate();
    // The surface's own count is checked, since pointerIndex was found among the targets.
    if (pointerIndex >= 0 && pointerIndex < windowsSurface->count())
        windowsSurface->makeKey(pointerIndex);
    windowsSurface->setCrosshairCursor(true);

    const std::weak_ptr<OverlaySession> weak = weak_from_this();
    if (services.pushEscape) {
        services.pushEscape(&escapeOwner, [weak] {
            qCInfo(lcCapture, "overlay cancel: esc trap");
            if (const auto self = weak.lock())
                self->escapeTrapped();
        });
    }
    // Set before observing starts, because resignedActive() measures its grace period from this
    // time and counts reclaims from zero.
    observedAt = now();
    reclaims = 0;
    if (services.observeDesktop) {
        // The returned function stops the observation; end() and the destructor call it.
        stopObserving = services.observeDesktop(
            [weak] {
                if (const auto self = weak.lock())
                    self->resignedActive();
            },
            [weak] {
                if (const auto self = weak.lock())
                    self->screenParametersChanged();
            });
    }

    // The quick list gives a hover window right away; the list requested at the end of this method
    // replaces it when it arrives.
    windowsList = services.quickWindowList ? services.quickWindowList() : QList<WindowInfo> {};
    updateHoverWindow();
    services.clock->after(0, [weak] {
        if (const auto self = weak.lock())
            self->resyncPointer();
    });

    const double tS = now();
    if (pressedAt > 0) {
        qCInfo(lcCapture,
            "overlay built %lld ms, committed %lld ms, on screen by %lld ms, set up %lld ms after hotkey",
            msAfterPress(builtAt), msAfterPress(committedAt), msAfterPress(tA), msAfterPress(tS));
        // The wait for activation is only needed for the timing log, so it is skipped when the
        // application is active already.
        if (services.isAppActive && services.isAppActive())
            qCInfo(lcCapture, "app already active");
        else if (services.whenAppActive)
            services.whenAppActive([weak] {
                if (const auto self = weak.lock())
                    self->noteAppActive();
            });
    }
    if (services.listWindows) {
        services.listWindows([weak](QList<WindowInfo> list) {
            if (const auto self = weak.lock())
                self->windowListArrived(std::move(list));
        });
    }
}

void OverlaySession::noteAppActive()
{
    if (pressedAt > 0)
        qCInfo(lcCapture, "app active %lld ms after hotkey", msAfterPress(now()));
}

// Replaces the quick list from activate(). The hover window is worked out again before redrawing,
// as it may differ under the new list. An answer arriving after the end is dropped.
void OverlaySession::windowListArrived(QList<WindowInfo> list)
{
    if (ended)
        return;
    windowsList = std::move(list);
    updateHoverWindow();
    redrawAll();
}

void OverlaySession::setFrozenImage(quint32 displayID, const QImage& image)
{
    if (ended)
        return;
    // Images are matched by display identifier, and one for a display that is not among the
    // targets is ignored.
    int i = -1;
    for (int k = 0; k < targets.size(); ++k) {
        if (targets[k].displayID == displayID) {
            i = k;
            break;
        }
    }
    if (i < 0)
        return;
    // Kept in the target as well as the surface, so an outcome that copies the target carries the
    // image with it.
    targets[i].frozen = image;
    if (i < windowsSurface->count()) {
        windowsSurface->setFrozenImage(i, image);
        windowsSurface->redraw(i);
    }
    // A selection may have been made on this screen before its image arrived, so live text is
    // requested now.
    if (selIndex == i)
        requestLiveText();
    // Catches up with a pointer that moved without the session noticing. During a drag this is
    // skipped, so the drag is not fed an extra move.
    if (!ended && drag.kind == DragKind::none && services.mouseLocation) {
        const QPointF p = services.mouseLocation();
        if (p != pointerGlobal)
            pointerMoved(p, false);
    }
    // The flag is shared with noteFrozenAtOpen(), so one session logs only the first of the two
    // events, and later screens add no lines.
    if (pressedAt > 0 && !loggedFrozen) {
        loggedFrozen = true;
        qCInfo(lcCapture, "frozen frame ready %lld ms after hotkey", msAfterPress(now()));
    }
}

void OverlaySession::noteFrozenAtOpen()
{
    if (pressedAt > 0 && !loggedFrozen) {
        loggedFrozen = true;
        qCInfo(lcCapture, "frozen frame ready at open %lld ms after hotkey", msAfterPress(now()));
    }
}

void OverlaySession::noteFirstDraw()
{
    if (pressedAt > 0 && !loggedFirstDraw) {
        loggedFirstDraw = true;
        qCInfo(lcCapture, "overlay first draw %lld ms after hotkey", msAfterPress(now()));
    }
}

// The area, scrolling and text pills change the purpose and leave window mode, and the window pill
// only turns window mode on; the session stays open for these. The full-screen, timer and
// image-area pills end it.
void OverlaySession::handlePill(ChromeModel::Pill pill)
{
    if (ended)
        return;
    using Pill = ChromeModel::Pill;
    const auto purposeSteps = [this](const OverlayPurpose& purpose) {
        currentPurpose = purpose;
        applyPurpose();
        windowMode = false;
        applyWindowMode();
    };
    // The cancel outcome serves as a blank carrying the current purpose; each ending pill
    // overwrites the kind.
    OverlayOutcome outcome = OverlayOutcome::cancel(currentPurpose);
    switch (pill) {
    case Pill::area:
        return purposeSteps(OverlayPurpose::image(CaptureMode::area));
    case Pill::window:
        windowMode = true;
        return applyWindowMode();
    case Pill::fullscreen:
        if (!isValidScreen(pointerIndex))
            return;
        outcome.kind = OverlayOutcome::Kind::screen();
        // This is a copy, so the clearing of frozen images in end() does not reach it.
        outcome.target = targets[pointerIndex];
        return end(outcome);
    case Pill::scrolling:
        // Scrolling stays within the current kind: from the QR text mode it leads to scrolling
        // text, from an image mode to a scrolling image.
        return purposeSteps(currentPurpose.isOCR() ? OverlayPurpose::ocr(OCRCaptureMode::scrolling)
                                                   : OverlayPurpose::image(CaptureMode::scrolling));
    case Pill::timer:
        outcome.kind = OverlayOutcome::Kind::timed();
        return end(outcome);
    case Pill::imageArea:
        outcome.kind = OverlayOutcome::Kind::imageArea();
        return end(outcome);
    case Pill::ocrText:
        return purposeSteps(OverlayPurpose::ocr(OCRCaptureMode::area));
    case Pill::ocrQR:
        return purposeSteps(OverlayPurpose::ocr(OCRCaptureMode::qr));
    }
}

void OverlaySession::applyPurpose()
{
    chrome.setPurpose(currentPurpose);
    redrawAll();
}

void OverlaySession::applyWindowMode()
{
    chrome.setWindowMode(windowMode);
    // Cleared before the update so that a window highlighted under the previous mode is not
    // carried over.
    hoverWindow.reset();
    updateHoverWindow();
    redrawAll();
}

void OverlaySession::escapeTrapped()
{
    if (!ended)
        endWithCancel();
}

void OverlaySession::resignedActive()
{
    if (ended)
        return;
    const QString front = services.frontmostIdentifier ? services.frontmostIdentifier() : QString();
    const QByteArray frontText = front.isEmpty() ? QByteArray("?") : front.toUtf8();
    qCInfo(lcCapture, "overlay saw resign active; frontmost now %s", frontText.constData());
    // Within 1.5 seconds of observing, a lost focus is taken back up to eight times (reclaims 0 to
    // 7). A ninth loss, or one after that time, cancels the overlay.
    if (reclaims <= 7 && now() - observedAt < 1.5) {
        ++reclaims;
        if (onFocusTakenEarly)
            onFocusTakenEarly(front.isEmpty() ? QStringLiteral("?") : front);
        qCInfo(lcCapture, "overlay focus reclaimed after a late resign");
        windowsSurface->activate();
        if (pointerIndex >= 0 && pointerIndex < windowsSurface->count())
            windowsSurface->makeKey(pointerIndex);
        return;
    }
    qCInfo(lcCapture, "overlay cancel: app resigned active");
    endWithCancel();
}

// The targets were fixed when the session was created and may no longer match the screens, so the
// session ends instead of adapting.
void OverlaySession::screenParametersChanged()
{
    qCInfo(lcCapture, "overlay cancel: screen parameters changed");
    if (!ended)
        endWithCancel();
}

// Uses the current purpose, so a change made by a pill is reported even on cancel.
void OverlaySession::endWithCancel()
{
    end(OverlayOutcome::cancel(currentPurpose));
}

void OverlaySession::end(const OverlayOutcome& outcome)
{
    if (ended)
        return;
    // Set before anything is torn down, so a call that comes back here while windows close or the
    // callback runs returns at once.
    ended = true;
    if (pressedAt > 0) {
        qCInfo(lcCapture, "overlay ended (%s) %lld ms after hotkey", kindText(outcome.kind).constData(),
            msAfterPress(now()));
    }
    ++autoFitToken;
    activation.cancel();
    // This may run without a matching push, when the session ends before activate().
    if (services.popEscape)
        services.popEscape(&escapeOwner);
    stopSlowPointer();
    // Emptying the member first means the destructor does not stop the observers a second time.
    if (const auto stop = std::exchange(stopObserving, {}))
        stop();
    flashWork.cancel();
    windowsSurface->close();
    windowsSurface->setCrosshairCursor(false);
    // The callback may release the last reference to this session: keep what runs after it.
    const std::shared_ptr<OverlaySession> keep = begun ? weak_from_this().lock() : nullptr;
    // The callback is moved out, so it can run only once, and it runs after the overlay's windows
    // are closed.
    if (const auto finish = std::exchange(onFinish, {}))
        finish(outcome);
    // The images are released even if someone still holds the ended session; this comes after the
    // callback has finished.
    for (ScreenTarget& target : targets)
        target.frozen.reset();
}

// Goes by the surface's windows, not the targets, so it does nothing when there are no windows.
void OverlaySession::redrawAll()
{
    for (int i = 0; i < windowsSurface->count(); ++i)
        windowsSurface->redraw(i);
}

// Built on the first call and kept for the life of the process, so the returned reference stays
// valid.
const QStringList& OverlaySession::ocrLanguageCycle()
{
    static const QStringList cycle { QStringLiteral("vi-VT"), QStringLiteral("en-US"),
        QStringLiteral("zh-Hans"), QStringLiteral("ja-JP"), QStringLiteral("ko-KR") };
    return cycle;
}
