#include "KivPlus/Beautify/BeautifyPictures.h"

#include "KivKit/FileClaim.h"
#include "KivKit/ImageCodec.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/ContainedFile.h"
#include "Platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace BeautifyPictures {

namespace {

// Pictures are photos and wallpapers, not whole albums.
constexpr qint64 maxPictureBytes = 128LL * 1024 * 1024;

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
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxPictureBytes)
        return std::nullopt;
    const QByteArray data = file.readAll();
    if (file.error() != QFile::NoError || !ImageCodec::decodeData(data))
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
    return ImageCodec::decodeData(read.data);
}

} // namespace BeautifyPictures
