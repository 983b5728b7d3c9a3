#pragma once

#include <cstddef>

// The sending end of the single-instance socket: a later launch hands its message to the running
// instance and reads the answer. Plain libc, no Qt: the launcher runs it before any library of the
// application is loaded, and SingleInstance runs the same code when it is the one handing over.
namespace HandOverClient {

// The message starts with `header`, then one encoded link per line, then an empty line.
inline constexpr char header[] = "VANTLE-OPEN 1\n";
inline constexpr char okReply[] = "OK\n";
inline constexpr char tooLargeReply[] = "ERR too-large\n";

enum class Result {
    taken, // the running instance answered that it took the message
    notReached, // nothing listens on the socket: nothing was sent
    noAnswer, // the instance took no message or gave no answer in time
    tooLarge, // the instance refused the message as too large
    rejected, // the instance answered something else
};

// Connects to the socket at `socketPath` (retrying for up to `connectWindowMs` while nothing
// listens there yet), sends the message and waits up to `replyTimeoutMs` for the answer.
[[nodiscard]] Result send(
    const char* socketPath, const char* message, std::size_t length, int connectWindowMs, int replyTimeoutMs);

} // namespace HandOverClient
