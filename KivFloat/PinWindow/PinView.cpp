/*
 * Paints a pin and turns mouse input into calls on its window: a left drag moves it, a double
 * click returns to zoom 1, the wheel zooms, or changes the opacity with Alt, and a right click
 * opens the menu. The window in turn calls setLocked() and showBadge() here. Painting, clicks and
 * tooltips share the same rectangle functions and closeButtonShown(), so what is drawn and what
 * reacts stay in step.
 */
#include "KivFloat/PinWindow/PinView.h"

#include "KivFloat/FloatIcons.h"
#include "KivFloat/PinWindow/PinWindow.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/SVGIcon.h"
#include "KivKit/UI/Theme.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWheelEvent>

PinView::PinView(PinWindow& window, const QImage& img, KitClock& c)
    : QWidget(&window)
    , pin(window)
    , image(img)
    , clock(c)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRectF PinView::closeButtonRect() const
{
    // Measured from the right edge: a 200 wide pin has its button from 174 to 194, 6 in from the
    // side.
    return { width() - 26.0, 6, 20, 20 };
}

QRectF PinView::lockRect() const
{
    return { 6, 6, 18, 18 };
}

QRectF PinView::badgeRect() const
{
    const QFontMetricsF metrics(Theme::mono(11, Theme::Weight::medium));
    const QSizeF fit(metrics.horizontalAdvance(badge), metrics.height());
    // The bottom edge stays 6 above that of the pin: with text 15 high in a 200 high pin, the
    // badge starts at 175 and is 19 high, ending at 194.
    return { 6, height() - fit.height() - 10, fit.width() + 12, fit.height() + 4 };
}

QString PinView::closeTooltip() const
{
    return Lang::pick(QStringLiteral("Close pin"), QStringLiteral("Đóng ghim"));
}

void PinView::showBadge(const QString& text)
{
    badge = text;
    badgeVisible = true;
    update();
    // Without this the timer of an earlier badge would hide the new text too soon.
    badgeHide.cancel();
    QPointer<PinView> self(this);
    badgeHide = clock.after(1.2, [self] {
        if (!self)
            return;
        self->badgeVisible = false;
        self->update();
    });
}

void PinView::setLocked(bool value)
{
    locked = value;
    update();
}

void PinView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRectF bounds = rect();
    p.fillRect(rect(), Qt::transparent);
    // Enlarged pixels stay sharp; reduced images are smoothed.
    p.setRenderHint(QPainter::SmoothPixmapTransform, width() * devicePixelRatioF() < image.width());
    // The test above counts device pixels: at a ratio of 2, an image 400 wide in a pin 200 wide is
    // drawn one to one and stays sharp, while at 150 wide (300 device pixels) it is smoothed.
    p.drawImage(bounds, image);
    p.setRenderHint(QPainter::Antialiasing);
    QColor border = Theme::nsSteelAlt();
    border.setAlphaF(0.8);
    p.setPen(QPen(border, 1));
    p.setBrush(Qt::NoBrush);
    // Moved in by half a point, so that the 1 wide pen lies fully inside the pin instead of being
    // cut in half at its edge.
    p.drawRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5));

    QColor chip = Theme::ink();
    chip.setAlphaF(0.85);
    if (closeButtonShown()) {
        QPainterPath round;
        round.addRoundedRect(closeButtonRect(), 10, 10);
        p.fillPath(round, chip);
        SVGIcon(FloatIcons::xmark(), 24, 10, 2.6).paint(p, closeButtonRect(), Theme::snow());
    }
    if (locked) {
        QPainterPath round;
        round.addRoundedRect(lockRect(), 9, 9);
        p.fillPath(round, chip);
        SVGIcon(FloatIcons::lock(), 24, 12, 2).paint(p, lockRect(), Theme::snow());
    }
    if (badgeVisible) {
        const QRectF r = badgeRect();
        QColor ground = Theme::night();
        ground.setAlphaF(0.9);
        QPainterPath round;
        round.addRoundedRect(r, 4, 4);
        p.fillPath(round, ground);
        p.setFont(Theme::mono(11, Theme::Weight::medium));
        p.setPen(Theme::snow());
        p.drawText(r, Qt::AlignCenter, badge);
    }
}

void PinView::enterEvent(QEnterEvent* event)
{
    hovering = true;
    update();
    QWidget::enterEvent(event);
}

void PinView::leaveEvent(QEvent* event)
{
    hovering = false;
    update();
    QWidget::leaveEvent(event);
}

void PinView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A click gives the pin the keyboard, so that Escape closes this pin.
    pin.activateWindow();
    if (closeButtonShown() && closeButtonRect().contains(event->position())) {
        // The press is only remembered; the pin closes if the release is also on the button, so
        // the user can still slide off to cancel. Returning here also keeps the press from
        // starting a drag.
        closePressed = true;
        return;
    }
    dragStart = DragStart { event->globalPosition(), pin.pos() };
}

void PinView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Two quick clicks on the button should not reset the zoom.
    if (closeButtonShown() && closeButtonRect().contains(event->position()))
        return;
    // The first press of the double click recorded a window position. The zoom below changes the
    // geometry, so a later move must not start from the old one.
    dragStart.reset();
    pin.setZoom(1, event->globalPosition());
}

void PinView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragStart || !(event->buttons() & Qt::LeftButton))
        return;
    // Counted from the start of the drag, not from the last event, so rounding does not add up. A
    // drag begun at (100, 100) with the pin at (40, 30) puts it at (52, 25) once the pointer is at
    // (112, 95).
    const QPointF moved = event->globalPosition() - dragStart->mouse;
    pin.move(dragStart->origin + moved.toPoint());
}

void PinView::mouseReleaseEvent(QMouseEvent* event)
{
    dragStart.reset();
    // The flag is cleared whether or not the release is on the button, so it cannot carry over to
    // the next click.
    if (std::exchange(closePressed, false) && closeButtonRect().contains(event->position()))
        pin.closePin();
}

void PinView::wheelEvent(QWheelEvent* event)
{
    // Devices that report pixels are used as they are; otherwise one usual wheel notch of 120
    // becomes 1. The two units need different factors, so `precise` goes along to the window's
    // functions.
    const bool precise = !event->pixelDelta().isNull();
    const bool alt = event->modifiers() & Qt::AltModifier;
    const QPointF delta = precise ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta()) / 120.0;
    // Qt turns a vertical wheel into a horizontal one while Alt is held.
    const double dy = alt && delta.y() == 0 ? delta.x() : delta.y();
    // Accepted even when nothing changes, so that the event is not passed on to a parent.
    event->accept();
    if (dy == 0)
        return;
    if (alt)
        pin.setOpacity(PinWindow::wheelOpacity(pin.opacity(), dy, precise));
    else
        pin.setZoom(PinWindow::wheelZoom(pin.zoom(), dy, precise), event->globalPosition());
}

void PinView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = pin.makeMenu();
    // popup() returns while the menu is still open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

bool PinView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (closeButtonShown() && closeButtonRect().contains(help->pos()))
            QToolTip::showText(help->globalPos(), closeTooltip(), this, closeButtonRect().toRect());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
