#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// Secrets of the application (the S3 secret key under the account "s3.secret") in the desktop's
// Secret Service, under the schema "app.olvenna.vantle".
//
// A keyring may be locked (its password prompt waits for the user), or hang: the GUI thread
// never waits for it. It uses the asynchronous calls, whose answer comes on the main thread within
// the time limit whatever the keyring does; the blocking calls are for worker threads and tests.
namespace Keychain {

inline constexpr const char* serviceName = "app.olvenna.vantle";

enum class Status {
    ok,
    // The keyring is locked and stayed locked (its prompt was dismissed).
    locked,
    // No keyring reachable, or it refused.
    unavailable,
    // The keyring did not answer within the time limit.
    noAnswer,
};

struct Answer {
    Status status = Status::ok;
    // The stored text; none when there is no item (ok) or it could not be read.
    std::optional<QString> value;
};

// --- Blocking (never on the GUI thread) ---
// Stores the text for the account, replacing the old one in one step; an empty text deletes the
// item. On failure the old secret stays.
[[nodiscard]] Status write(const QString& value, const QString& account);
Answer read(const QString& account);
// The same as a plain success flag and value.
[[nodiscard]] bool set(const QString& value, const QString& account);
std::optional<QString> get(const QString& account);

// --- Asynchronous (main thread) ---
// Runs on the keychain's own thread, one call after another; `done` runs once on the main thread,
// at the latest shortly after the time limit (with `noAnswer`).
void writeAsync(const QString& value, const QString& account, std::function<void(Status)> done);
void readAsync(const QString& account, std::function<void(Answer)> done);

// How long a call may take, the keyring's own password prompt included (30 s unless changed).
std::chrono::milliseconds timeout();
void setTimeout(std::chrono::milliseconds limit);

// What the user is told about a failed call, in the interface language.
QString failureText(Status status);

} // namespace Keychain
