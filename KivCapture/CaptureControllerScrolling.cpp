// Scrolling captures: starting the session over a region, and turning its stitched image into a
// shot or a text grab.
#include "KivCapture/CaptureController.h"

#include "KivKit/UI/Theme.h"

#include <QDateTime>

void CaptureController::beginScrolling(const ScreenTarget& target, const QRectF& rect,
    const OverlayPurpose& purpose, RegionHandler handler, const ShotContext& context,
    std::optional<ThenAction> then)
{
    // The region is grabbed live on every step: a frozen image has no use here.
    ScreenTarget live = target;
    live.frozen.reset();
    const bool reverse = purpose == OverlayPurpose::image(CaptureMode::scrollingReverse);
    const bool horizontal = purpose == OverlayPurpose::image(CaptureMode::scrollingHorizontal);
    const QColor accent = purpose.isOCR() ? Theme::nsLime() : Theme::nsBlue();

    QPointer<CaptureController> self(this);
    auto completion = [self, horizontal, live, rect, handler, context, purpose, then](
                          std::optional<QImage> image) {
        if (self)
            self->finishScrolling(std::move(image), horizontal, live, rect, handler, context, purpose, then);
    };
    ScrollCaptureSession::Services scrollServices = services.scrollSession;
    if (!scrollServices.engine)
        scrollServices.engine = services.engine;
    scroll = std::make_shared<ScrollCaptureSession>(
        live, rect, reverse, horizontal, accent, std::move(completion), std::move(scrollServices));
    if (onBusyChanged)
        onBusyChanged(true);
    // Start through a local reference: a session that ends at once clears `scroll`.
    const std::shared_ptr<ScrollCaptureSession> started = scroll;
    started->start();
}

void CaptureController::finishScrolling(std::optional<QImage> image, bool horizontal,
    const ScreenTarget& target, const QRectF& rect, const RegionHandler& handler, const ShotContext& context,
    const OverlayPurpose& purpose, std::optional<ThenAction> then)
{
    scroll.reset();
    if (onBusyChanged)
        onBusyChanged(false);
    // The frames and the stitched strips are gone once the image is handed on.
    if (services.scheduleMemoryTrim)
        services.scheduleMemoryTrim(memoryTrimDelay);
    double scale = 1;
    if (image && !image->isNull()) {
        scale = horizontal ? image->height() / std::max(rect.height(), 1.0)
                           : image->width() / std::max(rect.width(), 1.0);
    }
    const QRectF source = rect.translated(target.cgFrame.topLeft());

    if (!handler) {
        if (!image || image->isNull()) {
            captureFailed();
            return;
        }
        auto shot = std::make_shared<Shot>(
            *image, scale, QDateTime::currentDateTime(), context, source, std::nullopt, false);
        deliver(shot, purpose.isScrolling() ? CaptureMode::scrolling : CaptureMode::area, then);
        return;
    }

    applyDeactivationRule();
    if (!image || image->isNull()) {
        handler(std::nullopt);
        return;
    }
    RegionGrab grab;
    grab.images = { *image };
    grab.scale = scale;
    grab.rect = source;
    grab.keepImage = false;
    grab.pasteDirectly = false;
    grab.mode = OCRCaptureMode::scrolling;
    grab.context = context;
    handler(grab);
}
