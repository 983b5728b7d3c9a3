#include "SmallDisk.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

SmallDisk::SmallDisk()
{
    QDir().mkpath(path());
    const QByteArray target = QFile::encodeName(path());
    mounted = ::mount("tmpfs", target.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0700") == 0;
}

SmallDisk::~SmallDisk()
{
    if (limited)
        ::setrlimit(RLIMIT_FSIZE, &previous);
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
    small.rlim_cur = 8;
    limited = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
}
