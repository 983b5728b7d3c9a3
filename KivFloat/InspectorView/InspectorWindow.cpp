/*
 * Shows one frozen screen image in a frameless top window and hosts the interactive view above it.
 * A session starts with setFrozen(), then present(), which builds the view from the stored image;
 * retire() hides the window and drops both, leaving it ready for another round.
 */
#include "KivFloat/InspectorView/InspectorWindow.h"

#include "KivFloat/InspectorView/InspectorView.h"

#include <QPaintEvent>
#include <QPainter>

InspectorWindow::InspectorWindow(const QRect& geometry)
    : QWidget(nullptr,
          Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    // paintEvent draws the image over the whole dirty rectangle, so Qt needn't clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(geometry);
}

InspectorWindow::InspectorWindow(const QRect& geometry, const QImage& image, ScreenInspector& inspector, double topInset)
    : InspectorWindow(geometry)
{
    setFrozen(image);
    present(PixelBuffer::fromImage(image), inspector, topInset);
}

void InspectorWindow::setFrozen(const QImage& image)
{
    // The image's own pixel ratio is left alone: setting it would copy every pixel.
    frozen = image;
    // An image 2880 wide in a window 1440 wide gives 2; a window without width gets 1.
    ratio = width() > 0 ? double(frozen.width()) / width() : 1;
}

void InspectorWindow::present(std::optional<PixelBuffer> buffer, ScreenInspector& inspector, double topInset)
{
    if (view)
        view->deleteLater();
    view = new InspectorView(frozen, std::move(buffer), size(), &inspector, this);
    view->setTopInset(topInset);
    view->setGeometry(rect());
    view->show();
}

void InspectorWindow::retire()
{
    hide();
    frozen = QImage();
    if (view) {
        view->hide();
        view->deleteLater();
        view = nullptr;
    }
}

void InspectorWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRect dirty = event->rect();
    // Only the dirty part is drawn: at ratio 2, x 10 and width 20 read the image from 20 over 40
    // pixels.
    const QRectF source(dirty.x() * ratio, dirty.y() * ratio, dirty.width() * ratio, dirty.height() * ratio);
    painter.drawImage(QRectF(dirty), frozen, source);
}
