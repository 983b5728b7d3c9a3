#include "KivCapture/OverlayView/FrozenImageView.h"

#include "KivCapture/OverlayView/OverlayWindow.h"
#include "KivKit/UI/PaintBands.h"
#include "KivKit/UI/Theme.h"

#include <QPaintEvent>
#include <QPainter>

FrozenImageView::FrozenImageView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
}

void FrozenImageView::setImage(const std::optional<QImage>& image)
{
    frozen = image;
    // The painter blits rows as they are when the image is in the window's own pixel format.
    if (frozen && !frozen->isNull() && frozen->format() != QImage::Format_RGB32
        && frozen->format() != QImage::Format_ARGB32_Premultiplied)
        frozen = frozen->convertToFormat(QImage::Format_RGB32);
    const auto* window = qobject_cast<OverlayWindow*>(this->window());
    setAttribute(Qt::WA_OpaquePaintEvent, frozen.has_value() || !window || !window->isTranslucent());
    update();
}

void FrozenImageView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    if (!frozen || frozen->isNull()) {
        const auto* window = qobject_cast<OverlayWindow*>(this->window());
        if (window && window->isTranslucent()) {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(dirty, Qt::transparent);
        } else {
            painter.fillRect(dirty, Theme::nsNight());
        }
        return;
    }
    // The image fills the view whatever its pixel size; each source pixel stays a hard square.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QImage& image = *frozen;
    const double sx = image.width() / std::max(1.0, double(width()));
    const double sy = image.height() / std::max(1.0, double(height()));
    const auto sourceOf
        = [&](const QRect& r) { return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy); };
    // An image that maps one to one onto device pixels is copied band by band, only where the
    // region reaches: a drag repaints thin strips as tall as the selection.
    const std::optional<int> scale = PaintBands::wholeScale(painter);
    if (scale && sx == *scale && sy == *scale) {
        PaintBands::forEach(painter, event->region(),
            [&](const QRect& band) { painter.drawImage(QRectF(band), image, sourceOf(band)); });
        return;
    }
    painter.drawImage(QRectF(dirty), image, sourceOf(dirty));
}
