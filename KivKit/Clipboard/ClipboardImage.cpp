/*
 * Serves one copied bitmap as PNG or TIFF bytes on request. Both the background job and a paste
 * request come through encodeLocked, which makes the PNG a single time under the lock, so
 * whichever arrives second finds it ready. TIFF is not cached: each request builds it anew from
 * the bitmap or the decoded PNG.
 */
#include "KivKit/Clipboard/ClipboardImage.h"

#include "KivKit/Image/ImageCodec.h"

#include <QBuffer>
#include <QImageWriter>

#include <cmath>

const QString ClipboardImage::pngType = QStringLiteral("image/png");
const QString ClipboardImage::tiffType = QStringLiteral("image/tiff");

namespace {

constexpr double pointsPerInch = 72.0;

// TIFF whose resolution makes its size in points the pixel size divided by the scale.
std::optional<QByteArray> tiffData(QImage image, double scale)
{
    // Inches become metres here: scale 2 gives 72 × 2 / 0.0254 = 5669 dots per metre, so a
    // 200-pixel width reads as about 100 points. The range check below keeps NaN and huge values
    // away from the int casts.
    const double dotsPerMetre = std::round(pointsPerInch * scale / 0.0254);
    if (std::isfinite(dotsPerMetre) && dotsPerMetre >= 1 && dotsPerMetre <= 1e9) {
        image.setDotsPerMeterX(static_cast<int>(dotsPerMetre));
        image.setDotsPerMeterY(static_cast<int>(dotsPerMetre));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&buffer, "tiff");
    if (!writer.write(image))
        return std::nullopt;
    return bytes;
}

} // namespace

ClipboardImage::ClipboardImage(QImage image, double scale)
    : m_scale(scale)
    , m_image(std::move(image))
{ }

bool ClipboardImage::canWriteTiff()
{
    // The plugin list is asked for once and kept, so the offered types stay the same for the whole
    // run.
    static const bool available
        = QImageWriter::supportedMimeTypes().contains(QByteArrayLiteral("image/tiff"));
    return available;
}

QStringList ClipboardImage::offeredTypes()
{
    QStringList types { pngType };
    if (canWriteTiff())
        types.append(tiffType);
    return types;
}

void ClipboardImage::encode()
{
    std::lock_guard guard(m_lock);
    encodeLocked();
}

void ClipboardImage::encodeLocked()
{
    // The caller must hold m_lock. The mutex is not recursive, so data() calls this and not
    // encode().
    if (m_done)
        return;
    if (m_image)
        m_png = ImageCodec::pngData(*m_image, pointsPerInch * m_scale);
    // Set after a failure too, so a picture that cannot be encoded is not tried again on every
    // request.
    m_done = true;
    // The bitmap goes only once the PNG holds the picture; after a failed encoding it stays, so
    // TIFF requests can still be served.
    if (m_png)
        m_image.reset();
}

std::optional<QByteArray> ClipboardImage::data(const QString& mimeType)
{
    if (mimeType == pngType) {
        std::lock_guard guard(m_lock);
        encodeLocked();
        return m_png;
    }
    if (mimeType == tiffType && canWriteTiff()) {
        // The picture is taken under the lock but written as TIFF after its release, so the slow
        // writing does not hold up other callers.
        std::optional<QImage> picture;
        {
            std::lock_guard guard(m_lock);
            encodeLocked();
            if (m_image)
                picture = m_image;
            else if (m_png)
                picture = ImageCodec::decodeData(*m_png);
        }
        if (!picture)
            return std::nullopt;
        return tiffData(std::move(*picture), m_scale);
    }
    return std::nullopt;
}

bool ClipboardImage::isDone() const
{
    std::lock_guard guard(m_lock);
    return m_done;
}

bool ClipboardImage::hasPng() const
{
    std::lock_guard guard(m_lock);
    return m_png.has_value();
}

bool ClipboardImage::holdsImage() const
{
    std::lock_guard guard(m_lock);
    return m_image.has_value();
}
