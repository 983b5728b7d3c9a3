/*
 * Copies a program file by way of a staging file and a rename. The source is hashed while it is
 * written to the staging file, which is then flushed, closed, reopened and hashed again, and only
 * a match is renamed over the target. The steps after staging leave through one failure path that
 * removes the staging file, so the target keeps its old content until the rename.
 */
#include "Platform/ProgramInstall.h"

#include "Platform/Log.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace ProgramInstall {

namespace {

// The size stays -1 until the whole file has been read, so a partial digest can never pass for a
// complete one.
struct Digested {
    QByteArray sha256;
    qint64 size = -1;
};

// Reads the whole file through a descriptor, hashing as it goes; `sink` (when given) gets every
// chunk. Size -1 on a read failure.
Digested digestFile(int fd, const std::function<bool(const char*, qint64)>& sink = {})
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    Digested result;
    qint64 total = 0;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), size_t(buffer.size()));
        // A signal that arrives before any data is read is no failure, so the read is simply
        // repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return result;
        if (got == 0)
            break;
        hash.addData(QByteArrayView(buffer.constData(), got));
        if (sink && !sink(buffer.constData(), got))
            return result;
        total += got;
    }
    result.sha256 = hash.result();
    result.size = total;
    return result;
}

// A single write may take only part of the data: if 600 of 1000 bytes go out, the next round
// offers the remaining 400. False means that some bytes were not written.
bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// Owns one descriptor. close() may be called early to learn its result; it then sets the
// descriptor to -1, so the destructor cannot close a number that has since been given to another
// file.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd(fd)
    { }
    ~Descriptor() { close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd; }
    bool close()
    {
        if (fd < 0)
            return true;
        const int result = ::close(fd);
        fd = -1;
        return result == 0;
    }

private:
    int fd;
};

// A new staging file beside the target, created exclusively and never through a link.
int createStaging(const QString& target, QString& staging)
{
    // The staging file shares the target's folder because rename works only within one file
    // system.
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 16; ++attempt) {
        staging = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.')
            + QString::number(QRandomGenerator::global()->generate64(), 36) + QStringLiteral(".part");
        const int fd = ::open(QFile::encodeName(staging).constData(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
        // Only a name already taken is worth another draw; other errors go straight back to the
        // caller.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Flushes the folder's own entries, so that the new name also survives a power loss. A failure
// here does not change the result of the install.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

Result install(const QString& source, const QString& target)
{
    Descriptor in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    struct stat sourceStat { };
    if (in.get() < 0 || ::fstat(in.get(), &sourceStat) != 0 || !S_ISREG(sourceStat.st_mode))
        return Result::unreadableSource;

    QString staging;
    Descriptor out(createStaging(target, staging));
    if (out.get() < 0) {
        qCWarning(lcPlatform, "cannot stage the program copy: %s", std::strerror(errno));
        return Result::unwritableTarget;
    }
    const QByteArray stagingName = QFile::encodeName(staging);
    const auto fail = [&](Result result) {
        out.close();
        ::unlink(stagingName.constData());
        return result;
    };

    const int fd = out.get();
    const Digested copied
        = digestFile(in.get(), [fd](const char* data, qint64 size) { return writeAll(fd, data, size); });
    // The program keeps its permission bits and is executable at least for its owner.
    const mode_t mode = (sourceStat.st_mode & 07777 & ~(S_ISUID | S_ISGID)) | S_IRUSR | S_IXUSR;
    // The mode is set before fsync, so it reaches the disk along with the data, and close is
    // checked because some file systems report a write error only then. A source of mode 0644 is
    // staged as 0744, and one of 04755 as 0755.
    if (copied.size < 0 || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0 || !out.close())
        return fail(Result::copyFailed);

    // What lies on the disk now is what is checked, not what was meant to be written.
    Descriptor check(::open(stagingName.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat stagedStat { };
    if (check.get() < 0 || ::fstat(check.get(), &stagedStat) != 0)
        return fail(Result::verifyFailed);
    const Digested staged = digestFile(check.get());
    check.close();
    // The size taken before the copy is compared too, so a source that grew or shrank while it was
    // read is refused.
    if (staged.size != copied.size || staged.size != qint64(sourceStat.st_size)
        || staged.sha256 != copied.sha256 || (stagedStat.st_mode & S_IXUSR) == 0)
        return fail(Result::verifyFailed);

    // The rename swaps the name in one step: whoever opens the target gets either the old file or
    // the complete new one.
    if (::rename(stagingName.constData(), QFile::encodeName(target).constData()) != 0) {
        qCWarning(lcPlatform, "cannot put the program copy in place: %s", std::strerror(errno));
        return fail(Result::renameFailed);
    }
    syncFolder(QFileInfo(target).absolutePath());
    return Result::done;
}

bool isOnReadOnlyMount(const QString& path)
{
    struct statvfs info { };
    if (::statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return (info.f_flag & ST_RDONLY) != 0;
}

} // namespace ProgramInstall
