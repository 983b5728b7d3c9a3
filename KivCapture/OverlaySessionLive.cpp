// Feedback that arrives later: live text of a text selection, auto-fit to the content, and the
// short confirmation message.
#include "KivCapture/OverlayGeometry.h"
#include "KivCapture/OverlaySession.h"
#include "KivCapture/PixelUtils.h"
#include "KivKit/Screen/ScreenGrabber.h"
#include "Platform/MainQueue.h"

// Runs slow work on a crop of the frozen image and brings the result back to the session on the
// main thread. Live text allows one recognition at a time, while auto-fit lets several run and
// uses a token to accept only the latest. Callbacks hold the session weakly and carry the
// rectangle and screen they were started for, because the selection may have changed by the time
// they arrive.
void OverlaySession::requestLiveText()
{
    if (!currentPurpose.isOCR() || !liveText)
        return;
    if (!selIndex || !isValidScreen(*selIndex) || !sel || sel->width() < 24 || sel->height() < 12)
        return;
    const ScreenTarget& target = targets[*selIndex];
    if (!target.frozen)
        return;
    const std::optional<QImage> crop = ScreenGrabber::crop(*target.frozen, *sel, pixelsPerPoint(*selIndex));
    if (!crop)
        return;
    // Drag events come faster than recognition finishes. However many arrive meanwhile, they leave
    // one mark, and applyLiveText then asks once more.
    if (liveBusy) {
        liveDirty = true;
        return;
    }
    liveBusy = true;
    const std::weak_ptr<OverlaySession> weak = weak_from_this();
    const QRectF rect = *sel;
    const int index = *selIndex;
    liveText(*crop, [weak, rect, index](QList<RecognizedLine> lines, std::optional<QString> hint) {
        // The recogniser may answer on any thread.
        MainQueue::async([weak, lines = std::move(lines), hint = std::move(hint), rect, index]() mutable {
            if (const auto self = weak.lock())
                self->applyLiveText(std::move(lines), std::move(hint), rect, index);
        });
    });
}

void OverlaySession::applyLiveText(
    QList<RecognizedLine> lines, std::optional<QString> hint, QRectF rect, int index)
{
    if (ended)
        return;
    liveBusy = false;
    liveLines = std::move(lines);
    liveRect = rect;
    liveIndex = index;
    tableLabel = std::move(hint);
    invalidate(index, selectionArea(rect, index));
    if (!liveDirty)
        return;
    liveDirty = false;
    const std::weak_ptr<OverlaySession> weak = weak_from_this();
    // The follow-up reads the selection as it is after the 0.08 seconds, not as it was when the
    // mark was set.
    services.clock->after(0.08, [weak] {
        if (const auto self = weak.lock(); self && !self->ended)
            self->requestLiveText();
    });
}

void OverlaySession::startAutoFit()
{
    if (!selIndex || !isValidScreen(*selIndex) || !sel || !targets[*selIndex].frozen)
        return;
    const ScreenTarget& target = targets[*selIndex];
    const double f = pixelsPerPoint(*selIndex);
    const std::optional<QImage> crop = ScreenGrabber::crop(*target.frozen, *sel, f);
    if (!crop)
        return;
    const int token = ++autoFitToken;
    const std::weak_ptr<OverlaySession> weak = weak_from_this();
    const QRectF request = *sel;
    const int index = *selIndex;
    const double scale = target.scale;
    KitClock* clock = services.clock;
    // Captures values and a weak pointer only, since this may run off the main thread, where the
    // session's state must not be read.
    auto work = [weak, image = *crop, request, f, scale, token, index, clock] {
        const std::optional<QRect> b = PixelUtils::contentBounds(image, 10);
        if (!b)
            return;
        // Bounds are pixels within the crop: with f = 2 and a request starting at x = 100, content
        // at pixel 40 gives 120.
        const QRectF result = OverlayGeometry::pixelRound(
            QRectF(request.left() + b->x() / f, request.top() + b->y() / f, b->width() / f, b->height() / f),
            scale);
        const auto apply = [weak, token, index, request, result] {
            if (const auto self = weak.lock())
                self->applyAutoFit(token, index, request, result);
        };
        if (MainQueue::isMainThread())
            clock->after(0, apply);
        else
            MainQueue::async(apply);
    };
    if (services.background)
        services.background(std::move(work));
    else
        work();
}

void OverlaySession::applyAutoFit(int token, int index, QRectF request, QRectF result)
{
    // The token rejects a result overtaken by a new press or a newer fit; comparing the rectangle
    // also catches a nudge, which leaves the token alone.
    if (ended || drag.kind != DragKind::none || token != autoFitToken || selIndex != index || sel != request)
        return;
    const std::optional<QRectF> old = sel;
    sel = result;
    adjusting = advanced;
    invalidate(index, selectionArea(old, index));
    invalidate(index, selectionArea(sel, index));
}

void OverlaySession::showFlash(const QString& text)
{
    const int index = pointerIndex;
    const QPointF at = isValidScreen(index) ? pointerLocal() : QPointF(0, 0);
    flash = Flash { text, index, at };
    // Without this, the timer of an earlier message would remove the new one too soon.
    flashWork.cancel();
    const std::weak_ptr<OverlaySession> weak = weak_from_this();
    flashWork = services.clock->after(1.4, [weak, index, at] {
        if (const auto self = weak.lock())
            self->clearFlash(index, at);
    });
    invalidate(index, OverlayGeometry::flashArea(at));
}

void OverlaySession::clearFlash(int index, QPointF at)
{
    flash.reset();
    // The position comes from the timer rather than the pointer, which may have moved since the
    // message was shown.
    invalidate(index, OverlayGeometry::flashArea(at));
}
