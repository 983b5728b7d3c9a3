#include "KivPlus/Beautify/BeautifyPictures.h"

#include "KivKit/Files/FileClaim.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/ContainedFile.h"
#include "Platform/Log.h"
#include "Platform/OutsideFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace BeautifyPictures {

namespace {

// Pictures are photos and wallpapers, not whole albums.
constexpr qint64 maxPictureBytes = 128LL * 1024 * 1024;

// A backdrop is drawn behind a screen shot: room for a large wallpaper, not for a picture that
// takes a gigabyte and seconds to decode where the preview paints.
OutsideFile::ImageCaps pictureCaps()
{
    OutsideFile::ImageCaps caps;
    caps.maxFileBytes = maxPictureBytes;
    caps.maxSide = 16384;
    caps.maxPixels = 8192LL * 8192;
    return caps;
}

} // namespace

std::optional<QString> folder()
{
    const std::optional<QString> data = AppSettings::appSupportDirectory();
    if (!data)
        return std::nullopt;
    const QString path = *data + QStringLiteral("/Beautify");
    QDir().mkpath(path);
    return path;
}

std::optional<QString> importPicture(const QString& source)
{
    const std::optional<QString> into = folder();
    if (!into)
        return std::nullopt;
    // Picked by the user, but any path may be picked: only a regular file of a picture's size.
    const std::variant<QByteArray, OutsideFile::Refusal> read = OutsideFile::read(source, maxPictureBytes);
    if (!std::holds_alternative<QByteArray>(read))
        return std::nullopt;
    const QByteArray& data = std::get<QByteArray>(read);
    if (!std::holds_alternative<QImage>(OutsideFile::decodeImageData(data, pictureCaps())))
        return std::nullopt;
    const QString name = QStringLiteral("background-") + QFileInfo(source).fileName();
    const FileClaim::Created created = FileClaim::create(*into + QLatin1Char('/') + name, data);
    if (!created.path)
        qCWarning(lcPlus) << "A background picture could not be copied:" << created.error;
    return created.path;
}

std::optional<QImage> load(const QString& path)
{
    const std::optional<QString> root = folder();
    if (!root || path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (name.isEmpty() || !info.isAbsolute())
        return std::nullopt;
    // The file must sit directly in the folder: its own folder resolves to the same place.
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (parent.isEmpty() || parent != QFileInfo(*root).canonicalFilePath())
        return std::nullopt;
    const ContainedFile::Result read = ContainedFile::read(*root, name, maxPictureBytes);
    if (read.status != ContainedFile::Status::ok)
        return std::nullopt;
    std::variant<QImage, OutsideFile::Refusal> image = OutsideFile::decodeImageData(read.data, pictureCaps());
    if (QImage* decoded = std::get_if<QImage>(&image))
        return std::move(*decoded);
    return std::nullopt;
}

} // namespace BeautifyPictures
