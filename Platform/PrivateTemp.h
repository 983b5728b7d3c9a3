#pragma once

#include <QString>

#include <chrono>
#include <optional>

// The per-user private folder for temporary files (exports, drag-out files, staging):
// "$XDG_CACHE_HOME/Vantle/tmp", mode 0700. Never the shared /tmp.
namespace PrivateTemp {

QString folder();

// Creates a new, empty file with a unique name ending in `suffix` (such as ".png") inside the
// private folder, exclusively and without following links; none when that fails.
std::optional<QString> createFile(const QString& prefix, const QString& suffix);

// Creates `path` exclusively (fails when anything, a link included, already has that name).
[[nodiscard]] bool createExclusively(const QString& path);

// Removes entries of the private folder older than `maxAge`, never following links.
// Returns how many entries were removed.
int sweep(std::chrono::seconds maxAge);

} // namespace PrivateTemp
