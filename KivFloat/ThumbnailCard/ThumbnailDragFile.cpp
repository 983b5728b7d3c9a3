/*
 * Puts an unsaved shot's bytes on disk so that a drag has a real file to offer, and later clears
 * such files away. A write first makes or checks the shot's folder and stops if that fails. The
 * sweep finds folders by the prefix that folderFor puts in their names, so both must share it.
 */
#include "KivFloat/ThumbnailCard/ThumbnailDragFile.h"

#include "KivKit/Shot/ShotNames.h"
#include "Platform/AtomicFile.h"
#include "Platform/ContainedFile.h"
#include "Platform/Numbers.h"
#include "Platform/PrivateTemp.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace ThumbnailDragFile {

namespace ThumbnailDragFileLocal {

// The folder exists as a real folder of ours (made now, or left by an earlier drag), never a link.
bool ensureFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // A second drag of the same shot finds its folder already there, so EEXIST goes on to the
    // check below.
    if (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    // lstat reports a link as a link, so one that leads to a directory still fails S_ISDIR.
    struct stat st { };
    return ::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

} // namespace ThumbnailDragFileLocal

QString folderFor(const Shot& shot)
{
    return PrivateTemp::folder() + QLatin1Char('/') + folderPrefix + UuidText::text(shot.id).left(8);
}

std::optional<QString> write(const Shot& shot, const EncodedImage& encoded)
{
    const QString folder = folderFor(shot);
    if (!ThumbnailDragFileLocal::ensureFolder(folder))
        return std::nullopt;
    const QString file
        = folder + QLatin1Char('/') + ShotNames::templateName(shot) + QLatin1Char('.') + encoded.ext;
    if (!AtomicFile::write(file, encoded.data, AtomicFile::OwnerOnly))
        return std::nullopt;
    return file;
}

int sweep(std::chrono::seconds maxAge)
{
    const QString root = PrivateTemp::folder();
    // At time 10000 a maxAge of 3600 gives 6400: an entry changed at 6400 stays, one at 6399 goes.
    const qint64 cutoff = QDateTime::currentSecsSinceEpoch() - maxAge.count();
    int removed = 0;
    const QStringList names = QDir(root).entryList({ folderPrefix + QLatin1Char('*') },
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = root + QLatin1Char('/') + name;
        struct stat st { };
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || st.st_mtime >= cutoff)
            continue;
        const bool gone = S_ISDIR(st.st_mode) ? ContainedFile::removeFolder(path) : QFile::remove(path);
        if (gone)
            ++removed;
    }
    return removed;
}

} // namespace ThumbnailDragFile
