#pragma once

#include <QByteArray>
#include <QString>

// Replacing files and folders so that a reader sees the old or the new content, never a mix:
// the new content is staged beside the destination (same file system) and renamed over it.
namespace AtomicFile {

enum Permissions { OwnerOnly, Default };

// Writes the bytes to a staging file next to `path`, syncs it and renames it over `path`.
[[nodiscard]] bool write(const QString& path, const QByteArray& data, Permissions permissions = Default);

// Swaps two existing folders (or files) in one step with an exchange rename; when `destination`
// does not exist yet, `staged` is simply renamed to it. Never deletes anything.
[[nodiscard]] bool exchange(const QString& staged, const QString& destination);

} // namespace AtomicFile
