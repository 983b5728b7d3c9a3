/*
 * Runs the overlay's slow first-time work ahead of need by filling the window pool and drawing the
 * chrome and readout text into throwaway images. prewarm does this once and schedules the ghost
 * showing; rewarm repeats the parts without the ghost, or falls back to prewarm. Both move to the
 * main thread before they read the shared flag.
 */
#include "KivCapture/OverlayView/CaptureUIWarmup.h"

#include "KivCapture/CaptureController.h"
#include "KivCapture/ChromeModel.h"
#include "KivCapture/OverlayView/CaptureFirstHintView.h"
#include "KivCapture/OverlayView/KeyHintBar.h"
#include "KivCapture/OverlayView/ModePillsView.h"
#include "KivCapture/OverlayView/OverlayPill.h"
#include "KivCapture/OverlayView/OverlayWindowPool.h"
#include "KivKit/UI/Theme.h"
#include "Platform/MainQueue.h"

#include <QImage>
#include <QPainter>
#include <QTimer>

namespace CaptureUIWarmupLocal {

bool prewarmed = false;

bool captureBusy()
{
    return CaptureController::shared().isBusy();
}

void render(QWidget& view)
{
    // A view with nothing to show may hint 0 by 0, and an image of that size is null and cannot be
    // painted on.
    const QSize size = view.sizeHint().expandedTo(QSize(1, 1));
    view.setGeometry(QRect(QPoint(0, 0), size));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.render(&image);
}

} // namespace CaptureUIWarmupLocal

using namespace CaptureUIWarmupLocal;

namespace CaptureUIWarmup {

bool hasPrewarmed()
{
    return prewarmed;
}

void prewarm()
{
    if (!MainQueue::isMainThread()) {
        MainQueue::async([] { prewarm(); });
        return;
    }
    if (prewarmed)
        return;
    // Set before the work, so hasPrewarmed means started, not finished.
    prewarmed = true;
    OverlayWindowPool::prepare();
    prerenderCaptureChrome();
    prerenderSizeReadout();
    QTimer::singleShot(500, [] {
        if (!captureBusy())
            OverlayWindowPool::showGhost(0);
    });
}

void rewarm()
{
    if (!MainQueue::isMainThread()) {
        MainQueue::async([] { rewarm(); });
        return;
    }
    if (!prewarmed) {
        prewarm();
        return;
    }
    // A capture under way may be using the pool; the drawing below touches only local objects.
    if (!captureBusy())
        OverlayWindowPool::prepare();
    prerenderCaptureChrome();
    prerenderSizeReadout();
}

void prerenderCaptureChrome()
{
    // A model of its own leaves the shared chrome untouched. It is declared before the views, so
    // it outlives their references to it.
    ChromeModel model(OverlayPurpose::image(CaptureMode::area));
    model.setShowFirstHint(true);
    ModePillsView pills(model);
    CaptureFirstHintView hint(model);
    KeyHintBar bar(model);
    render(pills);
    render(hint);
    render(bar);
}

void prerenderSizeReadout()
{
    QImage bitmap(64, 16, QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return;
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    OverlayPill::drawText(painter, QPointF(0, 0), QStringLiteral("1440 × 900 · 0123456789 px pt"),
        Theme::nsMonoFont(12, QFont::Medium), Theme::nsSnow());
}

} // namespace CaptureUIWarmup
