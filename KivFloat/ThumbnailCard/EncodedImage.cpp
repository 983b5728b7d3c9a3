/*
 * Chooses the format for a shot and encodes it. The choice is a separate recipe that reads the
 * settings, while encoding follows the recipe it is given, so two recipes can be compared without
 * encoding anything.
 */
#include "KivFloat/ThumbnailCard/EncodedImage.h"

#include "KivKit/Image/ImageCodec.h"
#include "KivKit/Settings/AppSettings.h"

#include <algorithm>

EncodedImage::Recipe EncodedImage::recipe(const QImage& image, bool hasAlpha, double scale)
{
    // Scale 2 gives 144 dpi; 1 or less gives 72.
    const double dpi = scale > 1 ? 72 * scale : 72;
    if (hasAlpha)
        return { QStringLiteral("png"), 0, dpi };
    const AppSettings& settings = AppSettings::shared();
    // The clamp runs on the 64-bit setting, before narrowing to int.
    const int quality = int(std::clamp<qint64>(settings.jpegQuality(), 10, 100));
    switch (settings.imageFormat()) {
    case ImageFormatChoice::png:
        return { QStringLiteral("png"), 0, dpi };
    case ImageFormatChoice::jpeg:
        return { QStringLiteral("jpg"), quality, dpi };
    case ImageFormatChoice::automatic:
        break;
    }
    // The image is examined only when it is opaque and the setting is automatic.
    if (ImageCodec::isPhotoLike(image))
        return { QStringLiteral("jpg"), quality, dpi };
    return { QStringLiteral("png"), 0, dpi };
}

std::optional<EncodedImage> EncodedImage::make(const QImage& image, const Recipe& recipe)
{
    // The recipe holds a percentage and the encoder gets a fraction: 85 becomes 0.85.
    const std::optional<QByteArray> data = recipe.ext == QLatin1String("jpg")
        ? ImageCodec::jpegData(image, recipe.quality / 100.0, recipe.dpi)
        : ImageCodec::pngData(image, recipe.dpi);
    if (!data)
        return std::nullopt;
    return EncodedImage { *data, recipe.ext };
}

std::optional<EncodedImage> EncodedImage::make(const QImage& image, bool hasAlpha, double scale)
{
    return make(image, recipe(image, hasAlpha, scale));
}
