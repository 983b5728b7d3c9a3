/*
 * Writes a shot as a PNG into a freshly made folder, so the file can keep a readable name without
 * clashing with an earlier export. writeTemporaryPNG makes the folder, encodes the image and
 * writes the file, and points the shot at it only at the end: a failure at any step returns
 * nothing and leaves the shot's fileURL as it was.
 */
#include "KivEditor/EditorWindow/ExportFiles.h"

#include "KivKit/Image/ImageCodec.h"
#include "Platform/AtomicFile.h"
#include "Platform/PrivateTemp.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <sys/stat.h>

namespace ExportFiles {

QString temporaryFileName(const QString& name)
{
    QString base = name;
    // A slash left in the name would be taken for a subfolder that does not exist.
    base.replace(QLatin1Char('/'), QLatin1Char('-'));
    if (base.isEmpty())
        base = QStringLiteral("Vantle");
    return base + QStringLiteral(".png");
}

std::optional<QString> makeExportFolder(const QString& parent)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(8);
        const QString path = parent + QStringLiteral("/KivEditor-") + id;
        // mkdir fails on any existing name, a link included: the folder is ours alone.
        if (::mkdir(QFile::encodeName(path).constData(), S_IRWXU) == 0)
            return path;
        // Only a taken name is worth another try; any other error would meet the next name too.
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::pair<QString, ShotPtr>> writeTemporaryPNG(
    const ShotPtr& shot, const QString& name, const QString& parent)
{
    if (!shot)
        return std::nullopt;
    const std::optional<QString> folder = makeExportFolder(parent);
    if (!folder)
        return std::nullopt;
    // A shot at scale 2 is marked 144 dpi.
    const std::optional<QByteArray> data = ImageCodec::pngData(shot->image, 72.0 * shot->scale);
    if (!data)
        return std::nullopt;
    const QString file = *folder + QLatin1Char('/') + temporaryFileName(name);
    if (AtomicFile::createNew(file, *data, AtomicFile::OwnerOnly) != 0)
        return std::nullopt;
    shot->fileURL = file;
    return std::make_pair(file, shot);
}

std::optional<std::pair<QString, ShotPtr>> writeTemporaryPNG(const ShotPtr& shot, const QString& name)
{
    return writeTemporaryPNG(shot, name, PrivateTemp::folder());
}

} // namespace ExportFiles
