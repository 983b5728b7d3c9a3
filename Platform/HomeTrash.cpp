/*
 * Puts a file into the user's trash by claiming a name first and moving second. moveToTrash finds
 * the trash through folder(), makes its folders, then has claimInfo create the info file, whose
 * exclusive creation reserves the name. Only then is the file renamed into "files" under that
 * name, and a failed rename takes the info file away again.
 */
#include "HomeTrash.h"

#include "FileMove.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HomeTrash {

namespace {

// Only the last folder gets mode 0700; missing parents come from mkpath. EEXIST counts as success
// because another process may make the folder between the check and mkdir.
bool makePrivateFolder(const QString& path)
{
    if (QFileInfo(path).isDir())
        return true;
    return QDir().mkpath(QFileInfo(path).absolutePath())
        && (::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || errno == EEXIST);
}

// Creates the info file under a name not taken yet; the name, or empty.
QString claimInfo(const QString& trash, const QString& name, const QByteArray& text)
{
    // For "a.txt" the names tried are "a.txt", "a.txt.2", "a.txt.3" and so on up to "a.txt.9999".
    for (int number = 1; number < 10000; ++number) {
        const QString candidate = number == 1 ? name : name + QLatin1Char('.') + QString::number(number);
        // exists() follows links, so a dangling link in "files" needs the second test to count as
        // taken.
        if (QFileInfo::exists(trash + QStringLiteral("/files/") + candidate)
            || QFileInfo(trash + QStringLiteral("/files/") + candidate).isSymLink())
            continue;
        const QByteArray info
            = QFile::encodeName(trash + QStringLiteral("/info/") + candidate + QStringLiteral(".trashinfo"));
        const int fd = ::open(info.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        // A short write counts as a failure too, and the incomplete info file is removed.
        const bool written = ::write(fd, text.constData(), text.size()) == text.size();
        ::close(fd);
        if (!written) {
            ::unlink(info.constData());
            return {};
        }
        return candidate;
    }
    return {};
}

} // namespace

QString folder()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(data)) {
        const QString home = qEnvironmentVariable("HOME");
        if (!QDir::isAbsolutePath(home))
            return {};
        data = home + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(data + QStringLiteral("/Trash"));
}

bool moveToTrash(const QString& file)
{
    const QString trash = folder();
    const QFileInfo source(file);
    if (trash.isEmpty() || !source.isAbsolute() || (!source.exists() && !source.isSymLink()))
        return false;
    if (!makePrivateFolder(trash) || !makePrivateFolder(trash + QStringLiteral("/files"))
        || !makePrivateFolder(trash + QStringLiteral("/info")))
        return false;
    // Slashes stay unescaped while a space becomes "%20"; 19 characters are the date and time down
    // to the seconds, as in "2024-01-31T09:05:00".
    const QByteArray text = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(source.absoluteFilePath(), "/")
        + "\nDeletionDate=" + QDateTime::currentDateTime().toString(Qt::ISODate).left(19).toUtf8() + "\n";
    const QString name = claimInfo(trash, source.fileName(), text);
    if (name.isEmpty())
        return false;
    // A rename only: a copy onto another file system is not what the trash rules allow here.
    if (FileMove::moveWithoutReplacing(source.absoluteFilePath(), trash + QStringLiteral("/files/") + name)
        != 0) {
        QFile::remove(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
        return false;
    }
    return true;
}

} // namespace HomeTrash
