/*
 * Creates and ages out temporary files in one folder under the cache folder, which is made ready
 * each time its path is asked for. New files get random names through an exclusive creation, so
 * the file system itself decides whether a name is free, and old entries are judged by their
 * modification time.
 */
#include "PrivateTemp.h"

#include "StandardFolders.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateTemp {

QString folder()
{
    const QString path = StandardFolders::cacheFolder() + QStringLiteral("/tmp");
    StandardFolders::makePrivateFolder(path);
    return path;
}

bool createExclusively(const QString& path)
{
    // O_EXCL makes the check and the creation one step, so two processes cannot both get the same
    // name.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

std::optional<QString> createFile(const QString& prefix, const QString& suffix)
{
    const QString dir = folder();
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8) + suffix;
        const QString path = dir + '/' + name;
        if (createExclusively(path))
            return path;
    }
    return std::nullopt;
}

namespace {

bool removeTree(const QString& path)
{
    const QFileInfo info(path);
    // isDir also holds for a link to a folder, so the link test comes first and only the link
    // itself is removed.
    if (info.isSymLink() || !info.isDir())
        return QFile::remove(path);
    // QDir::removeRecursively does not follow links into other folders.
    return QDir(path).removeRecursively();
}

} // namespace

int sweep(std::chrono::seconds maxAge)
{
    const QString dir = folder();
    const QDateTime cutoff = QDateTime::currentDateTimeUtc().addSecs(-maxAge.count());
    int removed = 0;
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                          | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        struct stat st {};
        // lstat gives the link's own time rather than its target's; an entry that has vanished
        // since the listing is skipped.
        if (::lstat(QFile::encodeName(entry.absoluteFilePath()).constData(), &st) != 0)
            continue;
        if (QDateTime::fromSecsSinceEpoch(st.st_mtime, Qt::UTC) >= cutoff)
            continue;
        if (removeTree(entry.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

} // namespace PrivateTemp
