// Grabbing, building and handing on the results of a capture: the context, the crops of the
// frozen images and the live grabs, shots for the hub and region grabs for the text grab.
#include "KivCapture/CaptureController.h"

#include "KivCapture/ShotLabel.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Screen/ScreenGrabber.h"
#include "KivKit/Screen/ScreenPermission.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/Shot/ShotNames.h"
#include "Platform/Log.h"
#include "Platform/SoundPlayer.h"

#include <QDateTime>

#include <tuple>

namespace {

using LiveGrabList = QList<std::tuple<ScreenTarget, QRectF, std::optional<QImage>>>;

double pixelsPerPoint(const QImage& image, const ScreenTarget& target)
{
    // Measured from the image itself, so it holds whatever scale the grab was made at: 3840 pixels
    // over 1920 points give 2. The lower bound of 1 keeps a screen of zero width from dividing by
    // zero.
    return image.width() / std::max(target.cgFrame.width(), 1.0);
}

// Cuts a rectangle, in points relative to the target, out of its frozen image. None means that
// there is no usable frozen image or that the crop failed, and cropRegions then turns to a live
// grab.
std::optional<QImage> cropFrozen(const ScreenTarget& target, const QRectF& rect)
{
    if (!target.frozen || target.frozen->isNull())
        return std::nullopt;
    return ScreenGrabber::crop(*target.frozen, rect, pixelsPerPoint(*target.frozen, target));
}

} // namespace

// Returns at once with a context whose window title may be filled in later. Callers share the
// object and should read its context when the image has arrived, not when they ask for it, or a
// late title is lost.
PendingContextPtr CaptureController::gatherContext()
{
    auto pending = std::make_shared<PendingContext>(
        services.currentContext ? services.currentContext() : ShotContext {});
    const std::optional<qint64> pid
        = services.frontmostOtherProcess ? services.frontmostOtherProcess() : std::nullopt;
    if (!pid || !services.fetchWindowTitle)
        return pending;
    // The lookup may end after the capture: it writes only into a context that still exists.
    const std::weak_ptr<PendingContext> weak = pending;
    services.fetchWindowTitle(*pid, [weak](std::optional<QString> title) {
        const PendingContextPtr target = weak.lock();
        // A missing or empty title leaves whatever currentContext supplied.
        if (target && title && !title->isEmpty())
            target->context.windowTitle = title;
    });
    return pending;
}

ShotContext CaptureController::labelledForArea(
    const ShotContext& context, const QRectF& area, bool scrolled) const
{
    const QList<WindowInfo> windows
        = services.windowsOnScreen ? services.windowsOnScreen() : QList<WindowInfo> {};
    // Without the desktop's list nothing is known of what lies under the area.
    if (windows.isEmpty())
        return context;
    // The wheel turns at the centre of the region, so the page scrolled is the window there.
    const std::optional<WindowInfo> window
        = scrolled ? windowAtPoint(windows, area.center()) : ShotLabel::windowUnderMostOf(windows, area);
    // A list in which no window matches still comes here, with none as the window. That differs
    // from the empty list above, which leaves the context untouched.
    return ShotLabel::labelled(context, window);
}

void CaptureController::applyDeactivationRule()
{
    // The focus goes back only if the application is active now and had no key window when the
    // capture began. Otherwise a user who started from one of its own windows would be thrown out
    // of it.
    if (!ownKeyWindow && services.isActive && services.isActive() && services.deactivate)
        services.deactivate();
}

// Takes the regions from the frozen images when all of them can be cut, and then completes before
// returning. If even one is missing, it goes through the list of live grabs and may complete
// later, so callers must cope with both.
void CaptureController::cropRegions(
    const QList<OverlayOutcome::Region>& regions, std::function<void(QList<QImage>)> completion)
{
    QList<QImage> crops;
    for (const auto& [target, rect] : regions) {
        if (const std::optional<QImage> crop = cropFrozen(target, rect))
            crops.append(*crop);
    }
    // Failed crops were not appended, so equal counts mean that every region has its image. An
    // empty region list also ends here, with an empty result.
    if (crops.size() == regions.size()) {
        completion(crops);
        return;
    }
    auto list = std::make_shared<LiveGrabList>();
    for (const auto& [target, rect] : regions) {
        ScreenTarget live = target;
        live.frozen.reset();
        // The crop is taken from target, because live has just lost its frozen image. Crops that
        // succeed keep their place in the list, so with the second of three missing the order
        // stays crop, grab, crop.
        list->append({ live, rect, cropFrozen(target, rect) });
    }
    grabMissingRegions(list, 0, std::make_shared<QList<QImage>>(), std::move(completion));
}

// Walks the list from index, collecting ready crops at once. At the first gap it starts a grab and
// returns, and the grab's callback calls this method again with the next index.
void CaptureController::grabMissingRegions(std::shared_ptr<LiveGrabList> list, int index,
    std::shared_ptr<QList<QImage>> collected, std::function<void(QList<QImage>)> completion)
{
    // In order, each grab awaited before the next.
    for (; index < list->size(); ++index) {
        // These are references into the shared list. The callback captures the list as well, which
        // keeps them valid while the grab is under way.
        const auto& [target, rect, crop] = list->at(index);
        if (crop) {
            collected->append(*crop);
            continue;
        }
        QPointer<CaptureController> self(this);
        services.engine->grabRegion(
            target, rect, [self, list, index, collected, completion](std::optional<QImage> image) {
                // A failed grab leaves no placeholder, so the result can be shorter than the
                // region list and its positions need not match the regions.
                if (image && !image->isNull())
                    collected->append(*image);
                if (self)
                    self->grabMissingRegions(list, index + 1, collected, completion);
            });
        return;
    }
    completion(*collected);
}

void CaptureController::shotFromRegions(const QList<QImage>& images, const ShotContext& context,
    const QRectF& sourceRect, double scale, CaptureMode mode, std::optional<ThenAction> then)
{
    // No image at all is a failed capture like on every other image path, not silence.
    if (images.isEmpty()) {
        captureFailed();
        return;
    }
    // The pixels come from the first image of the list. The closing false sits where captureWindow
    // passes hasShadow.
    auto shot = std::make_shared<Shot>(
        images.first(), scale, QDateTime::currentDateTime(), context, sourceRect, std::nullopt, false);
    deliver(shot, mode, then);
}

void CaptureController::regionGrabFromImages(const QList<QImage>& images, const RegionHandler& handler,
    bool keepImage, bool pasteDirectly, double scale, const QRectF& rect, OCRCaptureMode mode,
    const ShotContext& context)
{
    // Runs before the handler, and also when there is no handler or no image, so the focus is
    // handed back whatever the outcome.
    applyDeactivationRule();
    if (!handler)
        return;
    if (images.isEmpty()) {
        handler(std::nullopt);
        return;
    }
    handler(RegionGrab { images, scale, rect, keepImage, pasteDirectly, mode, context });
}

// The caller must have set preparing, which the callback clears first, before it reports a failure
// or delivers. A capture started in response is then not refused as busy.
void CaptureController::captureScreen(
    const ScreenTarget& target, const PendingContextPtr& pending, std::optional<ThenAction> then)
{
    QPointer<CaptureController> self(this);
    services.engine->grabDisplay(target, false, [self, target, pending, then](std::optional<QImage> image) {
        if (!self)
            return;
        self->preparing = false;
        if (!image || image->isNull()) {
            self->captureFailed();
            return;
        }
        // The context is read now, after the grab, so a title that arrived meanwhile is included.
        // The scale is measured from the image, while the stored-area grabs use the target's own.
        auto shot = std::make_shared<Shot>(*image, pixelsPerPoint(*image, target),
            QDateTime::currentDateTime(), pending->context, target.cgFrame, std::nullopt, false);
        self->deliver(shot, CaptureMode::fullscreen, then);
    });
}

void CaptureController::captureStoredArea(const ScreenTarget& target, const QRectF& local,
    const PendingContextPtr& pending, std::optional<ThenAction> then)
{
    QPointer<CaptureController> self(this);
    services.engine->grabRegion(
        target, local, [self, target, local, pending, then](std::optional<QImage> image) {
            if (!self)
                return;
            self->preparing = false;
            if (!image || image->isNull()) {
                self->captureFailed();
                return;
            }
            // Back from screen-local to desktop points, reversing the shift of mapOntoTarget:
            // local x 100 on a screen starting at 1440 is 1540 again. The window lookup and the
            // shot both need the desktop position.
            const QRectF area = local.translated(target.cgFrame.topLeft());
            auto shot = std::make_shared<Shot>(*image, target.scale, QDateTime::currentDateTime(),
                self->labelledForArea(pending->context, area, false), area, std::nullopt, false);
            self->deliver(shot, CaptureMode::repeatLast, then);
        });
}

// The text counterpart of captureStoredArea. A failure goes to the handler as none and shows no
// message here, and the handler is answered even if the controller has been destroyed.
void CaptureController::captureStoredTextArea(
    const ScreenTarget& target, const QRectF& local, const PendingContextPtr& pending, RegionHandler handler)
{
    QPointer<CaptureController> self(this);
    services.engine->grabRegion(
        target, local, [self, target, local, pending, handler](std::optional<QImage> image) {
            if (!self) {
                if (handler)
                    handler(std::nullopt);
                return;
            }
            self->preparing = false;
            self->applyDeactivationRule();
            if (!handler)
                return;
            if (!image || image->isNull()) {
                handler(std::nullopt);
                return;
            }
            const QRectF area = local.translated(target.cgFrame.topLeft());
            // The two false values are keepImage and pasteDirectly, in the order
            // regionGrabFromImages fills them: a repeated text area asks for neither.
            handler(RegionGrab { { *image }, target.scale, area, false, false, OCRCaptureMode::repeatLast,
                self->labelledForArea(pending->context, area, false) });
        });
}

// Serves both kinds of request, told apart by the handler. With one, the result or none goes to it
// as a region grab; without one, the image is delivered as a shot and a failure goes to
// captureFailed. Scale and frame are those the engine reports for the window, not values kept from
// the overlay.
void CaptureController::captureWindow(const WindowInfo& window, bool shadow, const QString& colorSpace,
    double fallbackScale, const PendingContextPtr& pending, std::optional<ThenAction> then,
    RegionHandler handler)
{
    QPointer<CaptureController> self(this);
    services.engine->grabWindow(window.id, shadow, colorSpace, fallbackScale,
        [self, pending, then, handler](WindowGrabResult result) {
            if (!self) {
                if (handler)
                    handler(std::nullopt);
                return;
            }
            self->preparing = false;
            const bool hasImage = result.grab && !result.grab->image.isNull();
            if (handler) {
                self->applyDeactivationRule();
                if (!hasImage) {
                    handler(std::nullopt);
                    return;
                }
                handler(RegionGrab { { result.grab->image }, result.grab->scale, result.grab->frame, false,
                    false, OCRCaptureMode::window, pending->context });
                return;
            }
            if (!hasImage) {
                self->captureFailed();
                return;
            }
            auto shot
                = std::make_shared<Shot>(result.grab->image, result.grab->scale, QDateTime::currentDateTime(),
                    pending->context, result.grab->frame, std::nullopt, result.grab->hasShadow);
            self->deliver(shot, CaptureMode::window, then);
        });
}

void CaptureController::prerollShutterSound()
{
    if (!AppSettings::shared().shutterSound())
        return;
    if (!shutterPlayer && services.makeShutter)
        shutterPlayer = services.makeShutter();
    if (!shutterPlayer)
        return;
    // Marks the playback as the silent one. If deliver plays the real shutter within the 0.3
    // seconds, it clears the mark, and the timer below then neither stops the sound nor touches
    // its volume.
    shutterSilent = true;
    shutterPlayer->setVolume(0);
    shutterPlayer->play();
    QPointer<CaptureController> self(this);
    services.clock->after(0.3, [self] {
        // A delivery meanwhile played the real shutter: leave it playing.
        if (!self || !self->shutterSilent || !self->shutterPlayer)
            return;
        self->shutterSilent = false;
        self->shutterPlayer->stop();
        self->shutterPlayer->setVolume(0.5);
    });
}

void CaptureController::deliver(const ShotPtr& shot, CaptureMode mode, std::optional<ThenAction> then)
{
    // The shot's file is written and its after-capture action runs now; the next capture of a
    // burst may follow within moments. Background work waits, and the memory of the burst is
    // given back once it ends (each delivery moves the trim on).
    ForegroundWork::note(foregroundSpan);
    // Comes before either hook is called, so whoever receives the shot gets it already numbered.
    ShotNames::numberCapture(*shot);
    if (services.scheduleMemoryTrim)
        services.scheduleMemoryTrim(memoryTrimDelay);
    if (AppSettings::shared().shutterSound()) {
        if (!shutterPlayer && services.makeShutter)
            shutterPlayer = services.makeShutter();
        if (shutterPlayer) {
            shutterSilent = false;
            // The player is shared with the preroll and with earlier shots. Stopping it lets the
            // sound begin anew in a quick burst, and the volume must be set again because a
            // preroll may have left it at 0.
            shutterPlayer->stop();
            shutterPlayer->setVolume(0.5);
            shutterPlayer->play();
        }
    }
    // An append shot goes to its hook alone: the focus is not handed back and captureFinished is
    // not called. If no hook is set, it continues to captureFinished below, still without giving
    // up the focus.
    if (mode == CaptureMode::append && onAppendCaptured) {
        const auto append = onAppendCaptured;
        append(shot);
        return;
    }
    if (mode != CaptureMode::append) {
        // An explicit action overrides the setting in both directions: with the editor as the
        // setting, a shot asked for with another action still gives the focus back. For the editor
        // the application stays active, since its own window is to come up.
        const bool editor = then ? *then == ThenAction::editor
                                 : AppSettings::shared().afterCapture() == AfterCapture::editor;
        if (!editor)
            applyDeactivationRule();
    }
    const auto finished = Kiv::shared().captureFinished;
    if (finished)
        finished(shot, then);
}

// The shared end of failed image captures. Permission is tested again because it can be withdrawn
// after the gate was passed: if it is still granted, the user sees an error message, and if not,
// the permission flow runs instead.
void CaptureController::captureFailed()
{
    applyDeactivationRule();
    if (ScreenPermission::isScreenCaptureGranted()) {
        const auto toast = Kiv::shared().toast;
        if (toast)
            toast(Lang::pick(QStringLiteral("Capture failed"), QStringLiteral("Chụp không thành công")),
                Lang::pick(QStringLiteral("The screen could not be read. Try again."),
                    QStringLiteral("Không đọc được màn hình. Hãy thử lại.")),
                KivMood::error);
        return;
    }
    runPermissionFlow();
}
