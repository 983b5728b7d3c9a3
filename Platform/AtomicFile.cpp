#include "AtomicFile.h"

#include "Log.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <random>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace AtomicFile {

namespace AtomicFileLocal {

// Every byte written, or the errno of the failure. A write that stores nothing without an error
// (a full device may answer so) counts as "no space".
int writeAll(int fd, const QByteArray& data)
{
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t step
            = ::write(fd, data.constData() + written, static_cast<size_t>(data.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step < 0)
            return errno;
        if (step == 0)
            return ENOSPC;
        written += step;
    }
    // The size on disk must be what was asked for: some file systems report space trouble only
    // here, or at the sync.
    struct stat st { };
    if (::fstat(fd, &st) != 0)
        return errno;
    if (st.st_size != data.size())
        return ENOSPC;
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        return errno;
    return 0;
}

int closeChecked(int fd)
{
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

// A hidden staging name beside `path`, unique enough to be created exclusively.
QByteArray stagingName(const QByteArray& path)
{
    static thread_local std::mt19937_64 random { std::random_device {}() };
    const QByteArray folder = folderOf(path);
    const QByteArray base = path.mid(path.lastIndexOf('/') + 1).left(64);
    return folder + "/." + base + '.' + QByteArray::number(static_cast<qulonglong>(random()), 36) + ".part";
}

// Creates a private staging file; its descriptor and name, or -1 with errno set.
int createStaging(const QByteArray& path, QByteArray& staging)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        staging = stagingName(path);
        const int fd = ::open(
            staging.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

mode_t modeFor(Permissions permissions)
{
    return permissions == OwnerOnly ? (S_IRUSR | S_IWUSR) : static_cast<mode_t>(usualFileMode());
}

} // namespace AtomicFileLocal

using namespace AtomicFileLocal;

unsigned int usualFileMode()
{
    static const mode_t mode = [] {
        // Read without changing the umask, which other threads may depend on.
        QFile status(QStringLiteral("/proc/self/status"));
        mode_t mask = 022;
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith("Umask:")) {
                    bool ok = false;
                    const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                    if (ok)
                        mask = static_cast<mode_t>(value);
                }
            }
        }
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

int writeChecked(const QString& path, const QByteArray& data, Permissions permissions)
{
    const QByteArray native = QFile::encodeName(path);
    QByteArray staging;
    const int fd = createStaging(native, staging);
    if (fd < 0)
        return errno;
    // A replaced file keeps its permissions, unless the content must be private.
    mode_t mode = modeFor(permissions);
    struct stat existing { };
    if (permissions == Default && ::stat(native.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        mode = existing.st_mode & 07777;
    int error = ::fchmod(fd, mode) == 0 ? 0 : errno;
    if (error == 0)
        error = writeAll(fd, data);
    const int closeError = closeChecked(fd);
    if (error == 0)
        error = closeError;
    if (error == 0 && ::rename(staging.constData(), native.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(staging.constData());
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("write failed: ") + QString::fromLocal8Bit(std::strerror(error));
    }
    return error;
}

bool write(const QString& path, const QByteArray& data, Permissions permissions)
{
    return writeChecked(path, data, permissions) == 0;
}

bool lacksLinks(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

namespace AtomicFileLocal {

// Where nothing can be linked, the name is created exclusively and filled in place; a failed
// write removes it again.
int createInPlace(const QByteArray& native, const QByteArray& data, mode_t mode)
{
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return errno;
    int error = writeAll(fd, data);
    const int closeError = closeChecked(fd);
    if (error == 0)
        error = closeError;
    if (error != 0)
        ::unlink(native.constData());
    return error;
}

} // namespace AtomicFileLocal

int createNew(const QString& path, const QByteArray& data, Permissions permissions)
{
    const QByteArray native = QFile::encodeName(path);
    const QByteArray folder = folderOf(native);
    const mode_t mode = modeFor(permissions);
    // An unnamed file leaves nothing behind whatever happens; where the file system has none, a
    // hidden staging file stands in (removed on every path but a kill).
    int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    QByteArray staging;
    if (fd < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
        fd = createStaging(native, staging);
        if (fd < 0)
            return errno;
    }
    int error = ::fchmod(fd, mode) == 0 ? 0 : errno;
    if (error == 0)
        error = writeAll(fd, data);
    if (error == 0) {
        // link() never replaces: a taken name (whatever is there) fails with EEXIST.
        int linked = 0;
        if (staging.isEmpty()) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
            linked = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, native.constData(), AT_SYMLINK_FOLLOW);
        } else {
            linked = ::link(staging.constData(), native.constData());
        }
        if (linked != 0)
            error = errno;
    }
    const int closeError = closeChecked(fd);
    if (!staging.isEmpty())
        ::unlink(staging.constData());
    if (error == 0 && closeError != 0) {
        ::unlink(native.constData());
        error = closeError;
    }
    if (lacksLinks(error))
        return createInPlace(native, data, mode);
    return error;
}

bool exchange(const QString& staged, const QString& destination)
{
    const QByteArray from = QFile::encodeName(staged);
    const QByteArray to = QFile::encodeName(destination);
    if (!QFileInfo::exists(destination) && !QFileInfo(destination).isSymLink())
        return ::rename(from.constData(), to.constData()) == 0;
    if (::syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return true;
    qCWarning(lcPlatform) << "exchange rename failed:" << std::strerror(errno);
    return false;
}

} // namespace AtomicFile
