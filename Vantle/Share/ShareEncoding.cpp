/*
 * Finds an encoding of an image that stays within a byte cap by trying one codec after another and
 * returning the first result that fits. The codecs come in as functions, so the same ladder runs
 * with any set of them.
 */
#include "Vantle/Share/ShareEncoding.h"

#include "KivKit/Image/ImageCodec.h"

namespace ShareEncoding {

Codecs Codecs::standard()
{
    return Codecs { &ImageCodec::pngData, &ImageCodec::jpegData, &ImageCodec::flattened,
        &ImageCodec::downscale };
}

std::optional<Encoded> encode(const QImage& image, double scale, const Codecs& codecs)
{
    // An image at scale 2 is marked with 144 dots per inch.
    const double dpi = 72.0 * scale;
    // A failed encoding is treated like one that is too large: the ladder moves on.
    const auto fits = [](const std::optional<QByteArray>& data) { return data && data->size() <= cap; };
    const std::optional<QByteArray> png = codecs.png(image, dpi);
    if (fits(png))
        return Encoded { *png, QStringLiteral("image/png") };
    // JPEG has no transparency, so the image is flattened once for all the steps below.
    const QImage flat = codecs.flatten(image);
    for (const double quality : { 0.9, 0.8, 0.65 }) {
        const std::optional<QByteArray> jpeg = codecs.jpeg(flat, quality, dpi);
        if (fits(jpeg))
            return Encoded { *jpeg, QStringLiteral("image/jpeg") };
    }
    const std::optional<QByteArray> half = codecs.jpeg(codecs.downscale(flat, 2.0), 0.8, dpi);
    if (fits(half))
        return Encoded { *half, QStringLiteral("image/jpeg") };
    return std::nullopt;
}

} // namespace ShareEncoding
