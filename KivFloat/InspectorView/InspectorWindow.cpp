#include "KivFloat/InspectorView/InspectorWindow.h"

#include "KivFloat/InspectorView/InspectorView.h"

#include <QPainter>
#include <QPaintEvent>

InspectorWindow::InspectorWindow(const QRect& geometry, const QImage& image, ScreenInspector& inspector, double topInset)
    : QWidget(nullptr,
          Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint)
    , frozen(image)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(geometry);
    // One image pixel per device pixel when the screen's scale matches the image.
    if (geometry.width() > 0)
        frozen.setDevicePixelRatio(double(frozen.width()) / geometry.width());
    view = new InspectorView(image, geometry.size(), &inspector, this);
    view->setTopInset(topInset);
    view->setGeometry(rect());
}

void InspectorWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRect dirty = event->rect();
    const double ratio = frozen.devicePixelRatio();
    const QRectF source(dirty.x() * ratio, dirty.y() * ratio, dirty.width() * ratio, dirty.height() * ratio);
    painter.drawImage(QRectF(dirty), frozen, source);
}
