// Any bytes as an image file handed to the program (a file to open, a step of a draft, a picture
// from the clipboard or a link): the header decides before any pixel is decoded, nothing larger
// than the limits comes back, and an opened file gets a sane scale from its stated resolution.
#include "FuzzSupport.h"

#include "KivEditor/DocumentBounds.h"
#include "KivEditor/EditorDocument.h"
#include "KivKit/Image/ImageCodec.h"
#include "KivKit/Image/PngBandReader.h"

#include <QFile>
#include <QGuiApplication>

#include <cmath>
#include <cstdlib>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::startApplication<QGuiApplication>();
    const QByteArray bytes = FuzzSupport::bytes(data, size);

    // Tight limits, so that a header that lies about its size is caught at fuzzing speed.
    const ImageCodec::Limits limits { 512, 1 };
    const std::variant<QImage, ImageCodec::DecodeFailure> bounded
        = ImageCodec::decodeBounded(bytes, {}, limits);
    if (const QImage* image = std::get_if<QImage>(&bounded)) {
        if (image->isNull() || image->width() > limits.maxSide || image->height() > limits.maxSide
            || qint64(image->width()) * image->height() * 4 > qint64(limits.maxMegabytes) << 20)
            std::abort();
    }

    static const QString path = FuzzSupport::scratchFolder() + QStringLiteral("/image");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    file.close();
    if (const ShotPtr shot = EditorDocument::shotFromImageFile(path)) {
        if (shot->image.isNull() || !std::isfinite(shot->scale) || shot->scale < 1 || shot->scale > 3
            || DocumentBounds::imageBytes(shot->image.width(), shot->image.height())
                > DocumentBounds::maxImageBytes)
            std::abort();
    }
    // The text index's band reader gives the whole picture's size or nothing.
    if (const std::optional<QImage> grey = PngBandReader::readGrey(
            path, [](const QImage& band) { return band.convertToFormat(QImage::Format_Grayscale8); })) {
        if (grey->isNull() || grey->format() != QImage::Format_Grayscale8)
            std::abort();
    }
    return 0;
}
