/*
 * Gives new files and folders names that are not yet taken by walking through numbered candidates
 * until one can be created. There are two ways to use it: claim() reserves a name with an empty
 * entry that write() later fills, while create() and linkTo() make the finished file appear in one
 * step. The creating call itself decides whether a name is free, since a check made beforehand
 * could be outdated by another program. Errors come back as text ready to show.
 */
#include "KivKit/Files/FileClaim.h"

#include "KivKit/Language/Lang.h"
#include "Platform/AtomicFile.h"
#include "Platform/PrivateTemp.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileClaim {

namespace {

constexpr int maxCandidates = 100000;

// Uses lstat so that a dangling link counts as something there; stat would follow it and report
// nothing.
bool existsWithoutFollowing(const QString& path)
{
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

QString errorText(int error)
{
    // The common reasons in the interface language; the system's own text for the rest.
    switch (error) {
    case EACCES:
    case EPERM:
        return Lang::pick(QStringLiteral("Permission denied"), QStringLiteral("Không có quyền ghi"));
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return Lang::pick(QStringLiteral("The disk is full"), QStringLiteral("Ổ đĩa đã đầy"));
    case EROFS:
        return Lang::pick(QStringLiteral("The disk is read-only"), QStringLiteral("Ổ đĩa chỉ cho đọc"));
    case ENOENT:
        return Lang::pick(
            QStringLiteral("The folder does not exist"), QStringLiteral("Thư mục không tồn tại"));
    case ENOTDIR:
        return Lang::pick(QStringLiteral("Part of the path is not a folder"),
            QStringLiteral("Một phần của đường dẫn không phải thư mục"));
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString candidate(const QString& path, int number)
{
    if (number <= 1)
        return path;
    // Only the last suffix counts as the extension: "/a/shot.tar.gz" with number 2 becomes
    // "/a/shot.tar 2.gz".
    const QFileInfo info(path);
    const QString folder = info.path();
    const QString extension = info.suffix();
    const QString base = info.completeBaseName();
    QString name = base + QLatin1Char(' ') + QString::number(number);
    if (!extension.isEmpty())
        name += QLatin1Char('.') + extension;
    return folder + QLatin1Char('/') + name;
}

QString firstFree(const QString& path)
{
    // Tries numbers 1 to 99999. When all are taken the original path comes back, so the result may
    // name an existing file.
    for (int number = 1; number < maxCandidates; ++number) {
        const QString next = candidate(path, number);
        if (!existsWithoutFollowing(next))
            return next;
    }
    return path;
}

Result claim(const QString& path, Kind kind)
{
    for (int number = 1; number < maxCandidates; ++number) {
        const QString next = candidate(path, number);
        int error = 0;
        if (kind == Kind::file) {
            if (PrivateTemp::createExclusively(next))
                return { next, {} };
            // errno is saved at once because the lstat in the check below can overwrite it.
            error = errno;
        } else {
            // The folder is made for its owner alone, and mkdir fails on any existing entry, so
            // success means it is ours.
            if (::mkdir(QFile::encodeName(next).constData(), S_IRWXU) == 0)
                return { next, {} };
            error = errno;
        }
        // Anything at that name, a dangling link included, means the name is taken.
        if (error != EEXIST && !existsWithoutFollowing(next))
            return { std::nullopt, errorText(error) };
    }
    return { std::nullopt, errorText(EEXIST) };
}

std::optional<QString> write(const QString& claimed, const QByteArray& data, bool ownerOnly)
{
    // The name must come from claim(): success replaces whatever stands there, and failure deletes
    // it.
    const QByteArray native = QFile::encodeName(claimed);
    // The staging file takes the claim's permissions and replaces only the claim itself.
    ::chmod(native.constData(),
        ownerOnly ? (S_IRUSR | S_IWUSR) : static_cast<mode_t>(AtomicFile::usualFileMode()));
    const int code
        = AtomicFile::writeChecked(claimed, data, ownerOnly ? AtomicFile::OwnerOnly : AtomicFile::Default);
    if (code == 0)
        return std::nullopt;
    ::unlink(native.constData());
    return errorText(code);
}

Created create(const QString& path, const QByteArray& data, bool ownerOnly)
{
    const AtomicFile::Permissions permissions = ownerOnly ? AtomicFile::OwnerOnly : AtomicFile::Default;
    // No empty claim is left to clean up here, since a failed createNew is simply reported. Only a
    // taken name moves on to the next number; a full disk, say, would fail for every candidate
    // alike.
    for (int number = 1; number < maxCandidates; ++number) {
        const QString next = candidate(path, number);
        const int error = AtomicFile::createNew(next, data, permissions);
        if (error == 0)
            return { next, {}, 0 };
        if (error != EEXIST)
            return { std::nullopt, errorText(error), error };
    }
    return { std::nullopt, errorText(EEXIST), EEXIST };
}

Created linkTo(const QString& file, const QString& path)
{
    const QByteArray source = QFile::encodeName(file);
    for (int number = 1; number < maxCandidates; ++number) {
        const QString next = candidate(path, number);
        const QByteArray target = QFile::encodeName(next);
        // link() refuses an existing target in the same step that creates the name, so no separate
        // check is needed. Both names then lead to the same file, and a target on another file
        // system fails at once with its own error.
        if (::link(source.constData(), target.constData()) == 0)
            return { next, {}, 0 };
        const int error = errno;
        if (error != EEXIST)
            return { std::nullopt, errorText(error), error };
    }
    return { std::nullopt, errorText(EEXIST), EEXIST };
}

} // namespace FileClaim
