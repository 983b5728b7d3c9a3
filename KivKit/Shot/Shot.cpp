/*
 * Builds a shot and derives its sizes and view copy from the pixels and scale.
 */
#include "KivKit/Shot/Shot.h"

Shot::Shot(QImage image, double scale, QDateTime date, ShotContext context, std::optional<QRectF> sourceRect,
    std::optional<QString> fileURL, bool hasAlpha, QUuid id)
    : id(id)
    , image(std::move(image))
    , scale(scale)
    , date(std::move(date))
    , context(std::move(context))
    , sourceRect(sourceRect)
    , fileURL(std::move(fileURL))
    , hasAlpha(hasAlpha)
{ }

QSize Shot::pixelSize() const
{
    return image.size();
}

QSizeF Shot::pointSize() const
{
    // Divides as doubles, so 5 pixels at scale 2 give 2.5 points.
    return QSizeF(image.width() / scale, image.height() / scale);
}

QImage Shot::viewImage() const
{
    // The ratio is set on the copy only; the stored image keeps its own.
    QImage view = image;
    view.setDevicePixelRatio(scale);
    return view;
}
