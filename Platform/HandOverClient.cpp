#include "HandOverClient.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace HandOverClient {

namespace HandOverClientLocal {

long long nowMs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// When the answer is due: the reply time, pushed on for as long as the instance says it is still
// starting (up to startingWaitMs in all), so that the full reply time counts from its start.
struct Deadline {
    const char* lockPath;
    int replyTimeoutMs;
    long long startedMs = nowMs();
    long long dueMs = startedMs + replyTimeoutMs;

    // Whether it has passed; looks at the instance's state first.
    bool passed()
    {
        const long long now = nowMs();
        if (now >= dueMs && now - startedMs < startingWaitMs && lockPath[0] != '\0'
            && instanceStarting(lockPath))
            dueMs = std::min(now + replyTimeoutMs, startedMs + startingWaitMs);
        return now >= dueMs;
    }
};

// How often a launch that waits for an answer looks whether the instance is still starting.
constexpr int stateLookMs = 100;

// Waits for the descriptor to be ready for `events`; false when the deadline passed first.
bool waitFor(int fd, short events, Deadline& deadline)
{
    for (;;) {
        const long long left = deadline.dueMs - nowMs();
        pollfd entry { fd, events, 0 };
        const int result = ::poll(&entry, 1, left > 0 ? int(std::min<long long>(left, stateLookMs)) : 0);
        if (result > 0)
            return true;
        if (result < 0 && errno != EINTR)
            return false;
        if (result == 0 && deadline.passed())
            return false;
    }
}

bool startsWith(const char* text, std::size_t length, const char* prefix)
{
    const std::size_t prefixLength = std::strlen(prefix);
    return length >= prefixLength && std::memcmp(text, prefix, prefixLength) == 0;
}

struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace HandOverClientLocal

bool instanceStarting(const char* lockPath)
{
    const HandOverClientLocal::Descriptor lock { ::open(
        lockPath, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) };
    struct stat info { };
    if (lock.fd < 0 || ::fstat(lock.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return lockSays(lock.fd, startingState);
}

bool lockSays(int fd, const char* state)
{
    char read[16];
    const ssize_t n = ::pread(fd, read, sizeof read, 0);
    return n >= 0 && std::size_t(n) == std::strlen(state) && std::memcmp(read, state, std::size_t(n)) == 0;
}

Result send(
    const char* socketPath, const char* message, std::size_t length, int connectWindowMs, int replyTimeoutMs)
{
    using namespace HandOverClientLocal;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const std::size_t pathLength = std::strlen(socketPath);
    if (pathLength == 0 || pathLength >= sizeof address.sun_path)
        return Result::notReached;
    std::memcpy(address.sun_path, socketPath, pathLength);
    const Descriptor socket { ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) };
    if (socket.fd < 0)
        return Result::notReached;

    // The lock's holder makes its socket right after taking the lock: while it is at it, retry.
    const long long connectDeadline = nowMs() + connectWindowMs;
    while (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno == EINTR)
            continue;
        if ((errno != ENOENT && errno != ECONNREFUSED) || nowMs() >= connectDeadline)
            return Result::notReached;
        ::usleep(2000);
    }
    ::fcntl(socket.fd, F_SETFL, ::fcntl(socket.fd, F_GETFL) | O_NONBLOCK);

    // The lock beside the socket tells whether the instance is still starting.
    char lockPath[sizeof address.sun_path + sizeof lockName];
    const char* slash = std::strrchr(socketPath, '/');
    if (!slash
        || std::snprintf(lockPath, sizeof lockPath, "%.*s/%s", int(slash - socketPath), socketPath, lockName)
            < 0)
        lockPath[0] = '\0';
    Deadline deadline { lockPath, replyTimeoutMs };
    std::size_t sent = 0;
    while (sent < length) {
        const ssize_t n = ::send(socket.fd, message + sent, length - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            if (!waitFor(socket.fd, POLLOUT, deadline))
                return Result::noAnswer;
            continue;
        }
        break; // the instance closed its end: its answer says why
    }

    char answer[64];
    std::size_t received = 0;
    while (std::memchr(answer, '\n', received) == nullptr && received < sizeof answer) {
        if (!waitFor(socket.fd, POLLIN, deadline))
            return Result::noAnswer;
        const ssize_t n = ::recv(socket.fd, answer + received, sizeof answer - received, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            break;
        received += std::size_t(n);
    }
    if (startsWith(answer, received, okReply))
        return Result::taken;
    if (startsWith(answer, received, tooLargeReply))
        return Result::tooLarge;
    return received == 0 && sent < length ? Result::noAnswer : Result::rejected;
}

} // namespace HandOverClient
