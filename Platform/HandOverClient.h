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

// The running instance's lock file lies beside its socket and says how far the instance is: from
// taking the lock until its event loop turns it reads `startingState`, then `servingState`, and
// `endingState` once the instance takes no more launches and is on its way out.
inline constexpr char lockName[] = "vantle.lock";
inline constexpr char startingState[] = "starting\n";
inline constexpr char servingState[] = "serving\n";
inline constexpr char endingState[] = "ending\n";
// How long a launch waits in all for an instance that is still starting. A start takes well under
// a second, and some seconds when many programs start at once; one that takes longer is stuck.
inline constexpr int startingWaitMs = 60'000;

enum class Result {
    taken, // the running instance answered that it took the message
    notReached, // nothing listens on the socket: nothing was sent
    noAnswer, // the instance took no message or gave no answer in time
    tooLarge, // the instance refused the message as too large
    rejected, // the instance answered something else
};

// Connects to the socket at `socketPath` (retrying for up to `connectWindowMs` while nothing
// listens there yet), sends the message and waits up to `replyTimeoutMs` for the answer. While
// the instance is still starting, the wait goes on (up to startingWaitMs): an instance that is
// starting answers once it can, and the launch must not be lost meanwhile.

[[nodiscard]] Result send(
    const char* socketPath, const char* message, std::size_t length, int connectWindowMs, int replyTimeoutMs);

// Whether the lock file at `lockPath` says its instance is still starting. Reads a few bytes of a
// regular file, never blocks.
[[nodiscard]] bool instanceStarting(const char* lockPath);
// Whether the open lock file `fd` says `state` (one of the states above).
[[nodiscard]] bool lockSays(int fd, const char* state);

} // namespace HandOverClient
