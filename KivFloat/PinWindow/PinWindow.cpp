/*
 * One pinned image in a frameless window that stays on top. The static functions compute zoom,
 * opacity and frames without touching the window; showIn(), setZoom() and setOpacity() clamp or
 * place their results and apply them. Closing takes two steps, a fade and then onClose, and the
 * owner deletes the window after that.
 */
#include "KivFloat/PinWindow/PinWindow.h"

#include "KivFloat/PinWindow/PinView.h"
#include "KivKit/Image/ImageCodec.h"
#include "Platform/X11PanelState.h"

#include <QCursor>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace PinWindowLocal {

Qt::WindowFlags pinFlags(bool locked)
{
    // It may take the keyboard when clicked (Escape closes it), never by showing up.
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    if (locked)
        flags |= Qt::WindowTransparentForInput;
    return flags;
}

// Whole points, halves away from zero.
double wholePoints(double value)
{
    return std::round(value);
}

} // namespace PinWindowLocal

PinWindow::PinWindow(QImage img, int n, double s, Environment environment)
    : QWidget(nullptr, PinWindowLocal::pinFlags(false))
    , pinID(QUuid::createUuid())
    , image(std::move(img))
    , scale(std::max(1.0, s))
    , number(n)
    , env(std::move(environment))
{
    if (!env.clock)
        env.clock = &KitClock::system();
    if (!env.pointer)
        env.pointer = [] { return QPointF(QCursor::pos()); };
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing must not delete the window: its owner does so after onClose.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(title());
    pinView = new PinView(*this, image, *env.clock);
    // Image pixels become points through the scale: 800 by 600 at scale 2 gives a 400 by 300
    // window. Each side is at least 1, also for an empty image.
    const QSizeF points = QSizeF(image.size()) / scale;
    resize(std::max(1, int(PinWindowLocal::wholePoints(points.width()))),
        std::max(1, int(PinWindowLocal::wholePoints(points.height()))));
    pinView->setGeometry(rect());
}

PinWindow::~PinWindow()
{
    closeTask.cancel();
}

void PinWindow::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is ignored, but Escape with Shift, Ctrl or the like goes to the base class.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier)) {
        closePin();
        return;
    }
    QWidget::keyPressEvent(event);
}

double PinWindow::initialZoom(const QSizeF& imagePoints, const QRectF& frame)
{
    // Avoids a division by zero below.
    if (imagePoints.isEmpty())
        return 1;
    // The pin takes at most 80 percent of the frame and is not enlarged: 2000 by 1000 in a frame
    // of 1280 by 800 gives the least of 1, 0.512 and 0.64, so 0.512.
    return std::min(
        { 1.0, 0.8 * frame.width() / imagePoints.width(), 0.8 * frame.height() / imagePoints.height() });
}

QRectF PinWindow::placement(const QSizeF& size, const QRectF& frame, const QPointF& pointer)
{
    // Centred on the pointer, then pushed into the frame. A 1024 by 512 pin in a 1280 by 800 frame
    // at the origin, with the pointer at (100, 400), wants (-412, 144) and gets (0, 144).
    const QPointF wanted = pointer - QPointF(size.width() / 2, size.height() / 2);
    // The maximum wins over the minimum when the pin is larger than the frame.
    const double x = std::max(frame.left(), std::min(wanted.x(), frame.right() - size.width()));
    const double y = std::max(frame.top(), std::min(wanted.y(), frame.bottom() - size.height()));
    return { QPointF(x, y), size };
}

QRectF PinWindow::zoomedFrame(
    const QRectF& old, const QSizeF& imagePoints, double zoom, const QPointF& anchor)
{
    // Each side has its own minimum of 24, so an image of 200 by 10 at zoom 1 gets a window of 200
    // by 24.
    const QSizeF size(std::max(24.0, PinWindowLocal::wholePoints(zoom * imagePoints.width())),
        std::max(24.0, PinWindowLocal::wholePoints(zoom * imagePoints.height())));
    // The anchor keeps its relative place in the pin. With the left edge at 100, a width of 200
    // and the anchor at 150, the share is 0.25; at a width of 400 the left edge moves to 50 and
    // the anchor stays over the same part of the image.
    const double fx = (anchor.x() - old.left()) / std::max(old.width(), 1.0);
    const double fy = (anchor.y() - old.top()) / std::max(old.height(), 1.0);
    return { QPointF(anchor.x() - fx * size.width(), anchor.y() - fy * size.height()), size };
}

double PinWindow::wheelZoom(double zoom, double dy, bool precise)
{
    // Exponential, so equal steps up and down cancel out: one notch up is a factor of about 1.083,
    // one down its inverse. The result is not limited here; setZoom() does that.
    return zoom * std::exp(dy * (precise ? 0.006 : 0.08));
}

double PinWindow::wheelOpacity(double alpha, double dy, bool precise)
{
    // One notch is 5 percent, and 300 pixels cover the full range. setOpacity() limits the result.
    return alpha + (precise ? dy / 300 : dy * 0.05);
}

QString PinWindow::zoomText(double zoom)
{
    return QString::number(std::lround(zoom * 100)) + QStringLiteral(" %");
}

void PinWindow::applyGeometry(const QRectF& frame)
{
    const QRect whole(QPoint(int(std::round(frame.left())), int(std::round(frame.top()))),
        QSize(int(std::round(frame.width())), int(std::round(frame.height()))));
    setGeometry(whole);
    // There is no layout, so the view has to follow the window's size by hand.
    pinView->setGeometry(rect());
}

void PinWindow::animateOpacity(double to, double seconds)
{
    if (!env.animate) {
        setWindowOpacity(to);
        return;
    }
    // No start value is set, so the fade begins at the present opacity, for example when a pin is
    // closed while still fading in.
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(int(seconds * 1000));
    fade->setEndValue(to);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void PinWindow::showIn(const QRectF& visibleFrame)
{
    const QSizeF points = QSizeF(image.size()) / scale;
    currentZoom = initialZoom(points, visibleFrame);
    const QSizeF size(PinWindowLocal::wholePoints(points.width() * currentZoom),
        PinWindowLocal::wholePoints(points.height() * currentZoom));
    applyGeometry(placement(size, visibleFrame, env.pointer()));
    // Made fully transparent before show(), so the pin does not flash at full strength before the
    // fade.
    setWindowOpacity(0);
    X11PanelState::apply(windowHandle());
    show();
    raise();
    animateOpacity(alpha, 0.15);
}

void PinWindow::closePin()
{
    // A second Escape or click during the fade must not start the closing again.
    if (closing)
        return;
    closing = true;
    animateOpacity(0, 0.12);
    QPointer<PinWindow> self(this);
    // Waits as long as the fade lasts, then hides and reports.
    closeTask = env.clock->after(0.12, [self] {
        if (!self)
            return;
        self->hide();
        // Emptied before the call, so the owner hears of the closing once, and the running
        // function lives in `done` rather than in the member.
        if (auto done = std::exchange(self->onClose, {}))
            done(self);
    });
}

void PinWindow::setLocked(bool value)
{
    if (value == locked)
        return;
    locked = value;
    // Click-through: the window system gets an empty input region, so clicks, drags, wheels and
    // right clicks reach the windows beneath.
    const Qt::WindowFlags flags = PinWindowLocal::pinFlags(locked);
    // setWindowFlags() hides a window that is already on screen. With a native window, the flags
    // are therefore recorded in the widget and set on that window directly, so the pin stays
    // visible.
    if (QWindow* window = windowHandle()) {
        overrideWindowFlags(flags);
        window->setFlags(flags);
    } else {
        setWindowFlags(flags);
    }
    pinView->setLocked(locked);
    setWindowTitle(title());
    if (onChange)
        onChange();
}

void PinWindow::setOpacity(double value)
{
    alpha = std::clamp(value, 0.1, 1.0);
    // While closing, the new value must not undo the fade-out; it is stored all the same.
    if (!closing)
        setWindowOpacity(alpha);
    pinView->showBadge(opacityText(alpha));
}

void PinWindow::setZoom(double value, std::optional<QPointF> anchor)
{
    currentZoom = std::clamp(value, minZoom, maxZoom);
    const QRectF old = geometry();
    const QPointF at = anchor.value_or(old.center());
    // The size comes from the image and the new zoom, not from the present window, so rounding
    // does not build up over many wheel steps. Without an anchor the centre stays in place.
    applyGeometry(zoomedFrame(old, QSizeF(image.size()) / scale, currentZoom, at));
    pinView->showBadge(zoomText(currentZoom));
}

ShotPtr PinWindow::makeShot() const
{
    // The shot carries the time of this call, not the time the image was pinned.
    return std::make_shared<Shot>(image, scale, QDateTime::currentDateTime(), ShotContext {}, std::nullopt,
        std::nullopt, ImageCodec::hasTransparency(image));
}
