#include "KivCapture/ScrollCapture/ScrollCaptureWindows.h"

#include "KivCapture/ScrollCapture/RegionFrameView.h"
#include "KivCapture/ScrollCapture/ScrollCaptureSession.h"
#include "KivCapture/ScrollCapture/ScrollHUDView.h"
#include "KivKit/UI/HUDPanel.h"
#include "Platform/KeyPositions.h"
#include "Platform/X11OwnWindows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace ScrollCaptureWindowsLocal {

constexpr int frameMargin = 3;
constexpr int escapeKey = 53;

// Stops the capture when Escape is pressed in one of the application's windows (the HUD has the
// keyboard); every other key passes on.
class EscMonitor : public QObject {
public:
    explicit EscMonitor(std::weak_ptr<StopFlag> stop)
        : stop(std::move(stop))
    { }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const std::optional<int> escape = KeyPositions::xKeycode(escapeKey);
        const bool isEscape = key->key() == Qt::Key_Escape
            || (key->nativeScanCode() != 0 && escape && static_cast<int>(key->nativeScanCode()) == *escape);
        if (!isEscape)
            return false;
        if (const std::shared_ptr<StopFlag> flag = stop.lock())
            flag->set();
        return true;
    }

private:
    std::weak_ptr<StopFlag> stop;
};

// A window that stays above everything, takes neither the focus nor the pointer and is unknown to
// the window manager.
Qt::WindowFlags frameFlags()
{
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
        | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus;
}

QWidget* makeFrameWindow(const ScrollCaptureSession& session)
{
    const QRect bounds
        = session.globalRect().adjusted(-frameMargin, -frameMargin, frameMargin, frameMargin).toAlignedRect();
    auto* window = new QWidget(nullptr, frameFlags());
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_X11DoNotAcceptFocus);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setGeometry(bounds);
    auto* view = new RegionFrameView(session.accent, window);
    view->setGeometry(0, 0, bounds.width(), bounds.height());

    // Only the ring around the region is part of the window, so that a grab of the region never
    // shows it; without a compositor, only the dashes themselves.
    QRegion shape = ScrollCaptureWindows::ring(bounds.size(), frameMargin);
    if (!HUDPanel::compositorActive()) {
        QImage painted(bounds.size(), QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        view->render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);
        shape &= HUDPanel::coveredRegion(painted);
    }
    window->setMask(shape);
    return window;
}

QRectF visibleArea(const ScrollCaptureSession& session)
{
    if (const QScreen* screen = session.target.screen)
        return QRectF(screen->availableGeometry());
    return session.target.cgFrame;
}

} // namespace ScrollCaptureWindowsLocal

namespace ScrollCaptureWindows {

QRegion ring(const QSize& size, int inset)
{
    return QRegion(0, 0, size.width(), size.height())
        - QRegion(inset, inset, size.width() - 2 * inset, size.height() - 2 * inset);
}

HUDPlacement placeHUD(const QRectF& frame, const QSize& hud, const QRectF& visible, const QRectF& region)
{
    const double w = hud.width();
    const double h = hud.height();
    double x = frame.center().x();
    double y = frame.bottom() + 12; // under the region
    if (y + h > visible.bottom() - 8)
        y = frame.top() - 12 - h; // above it
    bool atBottom = false;
    if (y < visible.top() + 8) {
        x = visible.center().x();
        y = visible.bottom() - 24 - h;
        atBottom = true;
    }
    const auto clampX
        = [&](double left) { return std::min(std::max(left, visible.left() + 8), visible.right() - w - 8); };
    double left = clampX(x - w / 2);
    HUDPlacement placement;
    if (atBottom && QRectF(left, y, w, h).intersects(frame)) {
        // Beside the region, when there is room on the right or on the left.
        const double right = frame.right() + 12;
        const double before = frame.left() - 12 - w;
        if (right + w <= visible.right() - 8)
            left = right;
        else if (before >= visible.left() + 8)
            left = before;
        else
            placement.coversRegion = QRectF(left, y, w, h).intersects(region);
    }
    placement.origin = QPoint(static_cast<int>(std::round(left)), static_cast<int>(std::round(y)));
    return placement;
}

void show(ScrollCaptureSession& session)
{
    using namespace ScrollCaptureWindowsLocal;
    QWidget* frame = makeFrameWindow(session);
    frame->show();
    frame->raise();
    session.frameWindow = frame;

    auto* hud = new HUDPanel(new ScrollHUDView(*session.model), HUDPanel::captureLevel, true);
    const HUDPlacement placement
        = placeHUD(QRectF(frame->geometry()), hud->size(), visibleArea(session), session.globalRect());
    hud->move(placement.origin);
    hud->show();
    hud->raise();
    hud->activateWindow();
    // With no room beside the region, the HUD stays out of the frames by hiding for each grab.
    X11OwnWindows::setExcludedFromCapture(hud->windowHandle(), placement.coversRegion);
    session.hud = hud;

    auto monitor = std::make_unique<EscMonitor>(session.stopFlag);
    qApp->installEventFilter(monitor.get());
    session.monitors.push_back(std::move(monitor));
}

void close(ScrollCaptureSession& session)
{
    // A monitor removes itself from the application when it goes.
    session.monitors.clear();
    if (QWidget* hud = session.hud) {
        hud->hide();
        hud->deleteLater();
    }
    session.hud = nullptr;
    if (QWidget* frame = session.frameWindow) {
        frame->hide();
        frame->deleteLater();
    }
    session.frameWindow = nullptr;
}

} // namespace ScrollCaptureWindows
