/*
 * Opens a file only if it proves to be a regular one within a size limit, and reads it without
 * trusting that size to stay the same. The opening step returns an object that owns the
 * descriptor, or one that carries the failure and its error number. The reading step borrows that
 * descriptor and continues from its current position, so a second read does not start over.
 */
#include "Platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace RegularFile {

Open::~Open()
{
    if (fd >= 0)
        ::close(fd);
}

// The source is left with -1, so just one of the two objects closes the descriptor.
Open::Open(Open&& other) noexcept
    : failure(other.failure)
    , error(other.error)
    , size(other.size)
    , fd(std::exchange(other.fd, -1))
{ }

Open& Open::operator=(Open&& other) noexcept
{
    if (this != &other) {
        if (fd >= 0)
            ::close(fd);
        failure = other.failure;
        error = other.error;
        size = other.size;
        fd = std::exchange(other.fd, -1);
    }
    return *this;
}

int Open::release()
{
    return std::exchange(fd, -1);
}

Open openAt(int folder, const char* name, qint64 maxBytes, bool followLinks)
{
    Open result;
    // The error number is passed in as an argument, so it is taken from errno before the close
    // here can overwrite it.
    const auto failed = [&result](Failure failure, int error) -> Open {
        if (result.fd >= 0)
            ::close(std::exchange(result.fd, -1));
        result.failure = failure;
        result.error = error;
        return std::move(result);
    };
    struct stat byName { };
    if (::fstatat(folder, name, &byName, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return failed(Failure::system, errno);
    // Reached only when links are not followed, since fstatat otherwise describes the link's
    // target. ELOOP is also what open reports for a link under O_NOFOLLOW, so callers see one
    // error for both.
    if (S_ISLNK(byName.st_mode))
        return failed(Failure::system, ELOOP);
    if (!S_ISREG(byName.st_mode))
        return failed(Failure::notRegular, 0);
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (!followLinks)
        flags |= O_NOFOLLOW;
    const int fd = ::openat(folder, name, flags);
    if (fd < 0)
        return failed(Failure::system, errno);
    result.fd = fd;
    struct stat opened { };
    if (::fstat(fd, &opened) != 0)
        return failed(Failure::system, errno);
    if (!S_ISREG(opened.st_mode))
        return failed(Failure::notRegular, 0);
    if (opened.st_size > maxBytes)
        return failed(Failure::tooLarge, EFBIG);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    result.failure = Failure::none;
    result.size = opened.st_size;
    return result;
}

Read readAll(const Open& file, qint64 maxBytes)
{
    Read result;
    if (!file.isOpen()) {
        result.failure = Failure::system;
        result.error = EBADF;
        return result;
    }
    // The size it had when opened, and a little room to find out whether it has grown since.
    result.data.resize(static_cast<qsizetype>(std::min(file.size, maxBytes)) + 1);
    // A file of 100 bytes gets a buffer of 101: the first read normally fills 100, and the next
    // returns 0 and ends the loop without growing the buffer.
    qsizetype done = 0;
    while (true) {
        if (done == result.data.size()) {
            // The buffer never exceeds maxBytes + 1, so with a limit of 1000 a full buffer of 1001
            // proves the file too large. A smaller full buffer doubles up to that bound, which
            // leaves room for the next read.
            if (done > maxBytes) {
                result.failure = Failure::tooLarge;
                result.error = EFBIG;
                result.data.clear();
                return result;
            }
            result.data.resize(std::min<qint64>(qint64(done) * 2, maxBytes + 1));
        }
        const ssize_t n = ::read(
            file.descriptor(), result.data.data() + done, static_cast<size_t>(result.data.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.failure = Failure::system;
            result.error = errno;
            result.data.clear();
            return result;
        }
        if (n == 0)
            break;
        done += n;
    }
    result.data.truncate(done);
    return result;
}

} // namespace RegularFile
