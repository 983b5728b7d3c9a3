#include "KivEditor/CanvasView/DisplayCopy.h"

#include "Platform/MainQueue.h"

#include <algorithm>
#include <cmath>

DisplayCopy::DisplayCopy()
    : self(std::make_shared<DisplayCopy*>(this))
{ }

DisplayCopy::~DisplayCopy()
{
    *self = nullptr;
}

bool DisplayCopy::Key::operator==(const Key& other) const
{
    // The scale comes from the same zoom arithmetic at every paint; the margin only absorbs
    // rounding in the last bits.
    return image == other.image && deviceRatio == other.deviceRatio
        && std::abs(scale - other.scale) <= 1e-9 * std::max(1.0, scale);
}

bool DisplayCopy::worthCopying(const QImage& image, double scale)
{
    // Below some 16 megapixels (a 4K screenshot included) a resampled paint is quick enough, and
    // the copy would only add a frame of another quality. Near full size the copy saves little.
    constexpr qint64 largeImage = 16'000'000;
    return !image.isNull() && qint64(image.width()) * image.height() >= largeImage && scale > 0
        && scale < 0.9;
}

QImage DisplayCopy::make(const QImage& image, double scale, double deviceRatio)
{
    const QSize size(std::max(1, int(std::lround(image.width() * scale))),
        std::max(1, int(std::lround(image.height() * scale))));
    QImage copy = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Set here, while the copy is nobody else's: on a shared image it would copy the pixels.
    copy.setDevicePixelRatio(deviceRatio);
    return copy;
}

const QImage* DisplayCopy::copyFor(const QImage& image, double scale, double deviceRatio)
{
    const Key key { image.cacheKey(), scale, deviceRatio };
    if (ready && ready->first == key)
        return &ready->second;
    // The paint a finished copy calls for asks again for the newest image and scale.
    if (!making)
        makeOnWorker(image, key);
    return nullptr;
}

void DisplayCopy::makeOnWorker(const QImage& image, Key key)
{
    making = true;
    GlobalQueue::async([image, key, owner = self] {
        QImage copy = make(image, key.scale, key.deviceRatio);
        MainQueue::async([key, copy = std::move(copy), owner] {
            DisplayCopy* copies = *owner;
            if (!copies)
                return;
            copies->making = false;
            // The image it was made from is released with the previous copy.
            copies->ready = std::pair { key, copy };
            if (copies->onReady)
                copies->onReady();
        });
    });
}
