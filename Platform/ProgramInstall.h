#pragma once

#include <QString>

// Puts a copy of a program file in place without ever losing the program: the copy is made under a
// staging name beside the target, checked (same size, same SHA-256, executable) and only then
// renamed over the target. Main thread or any other; blocking.
namespace ProgramInstall {

enum class Result {
    done,
    unreadableSource,
    // The target's folder refuses a new file (read-only, another owner, missing).
    unwritableTarget,
    copyFailed,
    // The staged copy differs from the source (size, digest) or cannot be made executable.
    verifyFailed,
    // The verified copy could not take the target's name (a folder is in the way, …).
    renameFailed,
};

// Copies `source` to `target`. On any failure the staging file is removed and the source and
// whatever was at the target (an earlier copy) are left as they were.
[[nodiscard]] Result install(const QString& source, const QString& target);

// Whether the file lies on a file system mounted read-only (a mounted image, a CD); false when
// that cannot be told.
bool isOnReadOnlyMount(const QString& path);

} // namespace ProgramInstall
