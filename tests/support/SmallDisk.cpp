/*
 * Makes writes fail for lack of room in one of two ways, chosen by whether the tmpfs mount
 * succeeded: a filler file that takes all space, or a lowered file-size limit. The limit holds for
 * the whole process, so files elsewhere are affected until it is restored.
 */
#include "SmallDisk.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

SmallDisk::SmallDisk(int megabytes)
{
    QDir().mkpath(path());
    const QByteArray target = QFile::encodeName(path());
    const QByteArray options = "size=" + QByteArray::number(megabytes) + "m,mode=0700";
    mounted = ::mount("tmpfs", target.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
}

SmallDisk::~SmallDisk()
{
    if (limited)
        ::setrlimit(RLIMIT_FSIZE, &previous);
    // Detached even if a file on it is still open, and before `dir` removes its folder.
    if (mounted)
        ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
}

void SmallDisk::fill()
{
    if (mounted) {
        const QByteArray filler = QFile::encodeName(path() + QStringLiteral("/.filler"));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        const QByteArray block(4096, 'x');
        while (::write(fd, block.constData(), block.size()) > 0) { }
        // Fill the last partial block too.
        while (::write(fd, "x", 1) > 0) { }
        ::close(fd);
        return;
    }
    // Past the limit a write fails with EFBIG instead of killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    // Only the soft limit drops; the hard one stays, so an unprivileged process can raise it
    // again.
    small.rlim_cur = 8;
    limited = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
}

void SmallDisk::free()
{
    if (limited) {
        ::setrlimit(RLIMIT_FSIZE, &previous);
        limited = false;
    }
    if (mounted)
        QFile::remove(path() + QStringLiteral("/.filler"));
}
