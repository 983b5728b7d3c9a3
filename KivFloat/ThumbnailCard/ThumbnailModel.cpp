/*
 * Holds what a card shows and emits changed so that the view redraws. Progress, info and mood emit
 * only when the value differs, while a status emits each time it is set. The reduced image is made
 * once, at construction.
 */
#include "KivFloat/ThumbnailCard/ThumbnailModel.h"

#include "KivFloat/ColorMath.h"
#include "KivKit/Image/ImageCodec.h"

#include <algorithm>
#include <cmath>

namespace ThumbnailModelLocal {

QImage reduced(const ShotPtr& shot)
{
    if (!shot || shot->image.isNull())
        return {};
    // A shot 1600 pixels wide is divided by 4 to 400; one 300 wide keeps factor 1 and is never
    // enlarged.
    QImage image = ImageCodec::downscale(shot->image, std::max(shot->image.width() / 400.0, 1.0));
    image.setDevicePixelRatio(1);
    return image;
}

} // namespace ThumbnailModelLocal

ThumbnailModel::ThumbnailModel(ShotPtr s, QObject* parent)
    : QObject(parent)
    , shot(std::move(s))
    , thumbnail(ThumbnailModelLocal::reduced(shot))
    , infoLine(shot ? sizeText(shot->pixelSize()) : QString())
{ }

void ThumbnailModel::setProgress(double value)
{
    if (countdownLeft == value)
        return;
    countdownLeft = value;
    emit changed();
}

void ThumbnailModel::setInfo(const QString& value)
{
    if (infoLine == value)
        return;
    infoLine = value;
    emit changed();
}

void ThumbnailModel::setStatus(std::optional<QString> value)
{
    statusText = std::move(value);
    emit changed();
}

void ThumbnailModel::setMood(KivMood value)
{
    if (currentMood == value)
        return;
    currentMood = value;
    emit changed();
}

QString ThumbnailModel::sizeText(const QSize& pixels)
{
    return QStringLiteral("%1 × %2").arg(pixels.width()).arg(pixels.height());
}

QString ThumbnailModel::byteCountText(qint64 bytes)
{
    // From 999,500 bytes rounding would give "1000 KB", so megabytes start there with "1.0 MB".
    // Sizes of 1 to 499 bytes show as "1 KB", and only an empty file as "0 KB".
    if (bytes < 999'500)
        return QString::number(std::max<qint64>(std::llround(bytes / 1000.0), bytes > 0 ? 1 : 0)) + QStringLiteral(" KB");
    return ColorMath::fixed(bytes / 1'000'000.0, 1) + QStringLiteral(" MB");
}
