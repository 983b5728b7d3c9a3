#include "KivEditor/CanvasView/MovingSprite.h"

#include "KivEditor/AnnotationRenderer.h"
#include "KivEditor/DevicePixels.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

bool MovingSprite::sameOptions(const RenderOptions& a, const RenderOptions& b)
{
    return a.pointScale == b.pointScale && a.deviceScale == b.deviceScale && a.unitPx == b.unitPx
        && a.showOverlays == b.showOverlays && a.editingTextID == b.editingTextID;
}

bool MovingSprite::fits(
    const Annotation& original, const QTransform& device, const RenderOptions& options) const
{
    return picture && picture->device == device && sameOptions(picture->options, options)
        && picture->original == original;
}

void MovingSprite::draw(QPainter& painter, const Annotation& original, const QPointF& delta,
    const RenderOptions& options, const QImage* source)
{
    const auto direct = [&] {
        Annotation moved = original;
        moved.move(delta.x(), delta.y());
        AnnotationRenderer::draw(moved, painter, options, source);
    };
    const QTransform device = DevicePixels::transform(painter);
    // Only a scale and a shift keep the picture's pixels whole; a magnifier shows what lies under it.
    if (original.kind == AnnotationKind::magnifier || device.type() > QTransform::TxScale) {
        direct();
        return;
    }
    // A snapped move lands between device pixels: the picture goes to the nearest, less than half a
    // pixel from the annotation's place until the release draws it there.
    const QPointF exact = device.map(delta) - device.map(QPointF(0, 0));
    const QPoint shift(int(std::lround(exact.x())), int(std::lround(exact.y())));
    if (!fits(original, device, options)) {
        picture.reset();
        const std::optional<QRectF> bounds = AnnotationRenderer::drawnBounds(original, options);
        const QRect area = bounds ? device.mapRect(*bounds).toAlignedRect().adjusted(-2, -2, 2, 2) : QRect();
        // A picture larger than a screen costs more than it saves.
        if (area.isEmpty() || qint64(area.width()) * area.height() > 16'000'000) {
            direct();
            return;
        }
        QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter into(&image);
            into.setRenderHints(painter.renderHints());
            into.setTransform(device * QTransform::fromTranslate(-area.left(), -area.top()));
            AnnotationRenderer::draw(original, into, options, source);
        }
        picture = Picture { original, device, options, area.topLeft(), image };
    }
    const double ratio = DevicePixels::ratio(painter);
    painter.save();
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    painter.drawImage(picture->origin + shift, picture->image);
    painter.restore();
}
