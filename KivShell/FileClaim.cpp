/*
 * Finds a free name by counting up, creates an entry under it and later fills a claimed file with
 * data. claim() takes a name by creating the file or folder there, so a name that others take
 * meanwhile just moves it on to the next number, while firstFree() only looks and reserves
 * nothing. write() expects a file that already exists, as claim() leaves it, and removes it again
 * when the data cannot be stored. It returns an error text, so no value means success.
 */
#include "FileClaim.h"

#include "Platform/PrivateTemp.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileClaim {

namespace {

constexpr int maxCandidates = 100000;

bool existsWithoutFollowing(const QString& path)
{
    // lstat looks at the name itself, so a link whose target is missing still counts as taken.
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// The permissions a new file of this user gets (0666 less the process's umask), read without
// changing the umask, which other threads may depend on.
mode_t usualFileMode()
{
    // Worked out once per process: a umask changed after the first call is not noticed.
    static const mode_t mode = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        // Stands in when the status file has no readable mask. 022 gives 0644 below; a umask of
        // 077 would give 0600.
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

} // namespace

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString candidate(const QString& path, int number)
{
    if (number <= 1)
        return path;
    // Only the last suffix stays behind the number: "a.tar.gz" with number 2 becomes "a.tar 2.gz".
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
            // Copied at once, because the lstat further down can overwrite errno.
            error = errno;
        } else {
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

std::optional<QString> write(const QString& claimed, const QByteArray& data, bool atomic, bool ownerOnly)
{
    const QByteArray native = QFile::encodeName(claimed);
    ::chmod(native.constData(), ownerOnly ? (S_IRUSR | S_IWUSR) : usualFileMode());
    QString error;
    if (atomic) {
        // The staging file takes the claim's permissions and replaces only the claim itself.
        QSaveFile file(claimed);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
            // A short write counts as a failure too. The message is read before the staging file
            // is given up.
            error = file.errorString();
            file.cancelWriting();
        } else if (!file.commit()) {
            error = file.errorString();
        }
    } else {
        // Without O_CREAT the claim must still be there, and O_NOFOLLOW refuses a link put in its
        // place.
        const int fd = ::open(native.constData(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            error = errorText(errno);
        } else {
            qsizetype written = 0;
            while (written < data.size()) {
                const ssize_t step
                    = ::write(fd, data.constData() + written, static_cast<size_t>(data.size() - written));
                if (step < 0 && errno == EINTR)
                    continue;
                if (step <= 0) {
                    // A write of zero bytes sets no errno, so it is reported as an input/output
                    // error instead of looping forever.
                    error = errorText(step == 0 ? EIO : errno);
                    break;
                }
                written += step;
            }
            // Closing can report a delayed write error; an earlier error is kept, as it is the
            // cause.
            if (::close(fd) != 0 && error.isEmpty())
                error = errorText(errno);
        }
    }
    // A failed write also gives up the claimed name, so no empty or partial file stays behind.
    if (error.isEmpty())
        return std::nullopt;
    ::unlink(native.constData());
    return error;
}

} // namespace FileClaim
