#include "Platform/ContainedFile.h"

#include "Platform/RegularFile.h"

#include <QFile>
#include <QStringList>

#include <memory>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ContainedFileLocal {

struct Fd {
    int fd = -1;
    explicit Fd(int fd)
        : fd(fd)
    { }
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

QString errorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool removeInside(int parent, const char* name)
{
    struct stat info;
    if (::fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(info.st_mode))
        return ::unlinkat(parent, name, 0) == 0;
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        ok = removeInside(::dirfd(dir), entry->d_name) && ok;
    }
    ::closedir(dir);
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0 && ok;
}

} // namespace ContainedFileLocal

using namespace ContainedFileLocal;

namespace ContainedFile {

Result read(const QString& folder, const QString& relativePath, qint64 maxBytes)
{
    Result result;
    const QStringList parts = relativePath.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")) || parts.contains(QStringLiteral("."))) {
        result.status = Status::missing;
        result.error = errorText(ENOENT);
        return result;
    }
    // The folder itself is the one the user chose; only what lies inside it is checked.
    auto current = std::make_unique<Fd>(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const auto fail = [&](int code) {
        result.status = (code == ENOENT || code == ELOOP || code == ENOTDIR || code == ENXIO)
            ? Status::missing
            : Status::failed;
        result.error = errorText(code == ELOOP || code == ENXIO ? ENOENT : code);
        return result;
    };
    if (current->fd < 0)
        return fail(errno);
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        auto next = std::make_unique<Fd>(::openat(current->fd, QFile::encodeName(parts[i]).constData(),
            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next->fd < 0)
            return fail(errno);
        current = std::move(next);
    }
    // A FIFO or a device inside the folder reads as missing, and a link too.
    const RegularFile::Open file
        = RegularFile::openAt(current->fd, QFile::encodeName(parts.last()).constData(), maxBytes, false);
    const auto tooLarge = [&result] {
        result.status = Status::tooLarge;
        result.error = errorText(EFBIG);
        return result;
    };
    switch (file.failure) {
    case RegularFile::Failure::none:
        break;
    case RegularFile::Failure::system:
        return fail(file.error);
    case RegularFile::Failure::notRegular:
        return fail(ENOENT);
    case RegularFile::Failure::tooLarge:
        return tooLarge();
    }
    RegularFile::Read read = RegularFile::readAll(file, maxBytes);
    if (read.failure == RegularFile::Failure::tooLarge)
        return tooLarge();
    if (read.failure != RegularFile::Failure::none)
        return fail(read.error);
    result.status = Status::ok;
    result.data = std::move(read.data);
    return result;
}

bool removeFolder(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    const qsizetype slash = encoded.lastIndexOf('/');
    const QByteArray parentPath
        = slash > 0 ? encoded.left(slash) : (slash == 0 ? QByteArray("/") : QByteArray("."));
    const QByteArray name = encoded.mid(slash + 1);
    struct stat info;
    if (::lstat(encoded.constData(), &info) != 0)
        return errno == ENOENT;
    if (S_ISLNK(info.st_mode))
        return false;
    Fd parent(::open(parentPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.fd < 0)
        return false;
    return removeInside(parent.fd, name.constData());
}

} // namespace ContainedFile
