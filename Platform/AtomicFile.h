#pragma once

#include <QByteArray>
#include <QString>

// Replacing files and folders so that a reader sees the old or the new content, never a mix:
// the new content is staged beside the destination (same file system) and renamed over it.
// Every write is checked to its end (a short write, a failed flush or a failed sync is a failure),
// and a failure leaves the old file untouched and no staging file behind.
namespace AtomicFile {

enum Permissions { OwnerOnly, Default };

// Writes the bytes to a staging file next to `path`, syncs it and renames it over `path`.
[[nodiscard]] bool write(const QString& path, const QByteArray& data, Permissions permissions = Default);
// The same; 0 on success, else the errno value of the step that failed.
[[nodiscard]] int writeChecked(
    const QString& path, const QByteArray& data, Permissions permissions = Default);

// Creates `path` with exactly these bytes, never replacing anything at that name (a link
// included): the bytes go into an unnamed (or hidden, private) temporary file in the same folder,
// which is then linked to `path`. So the name appears only with its whole content, even when the
// process dies midway. 0 on success, EEXIST when the name is taken, else the errno of the failure.
[[nodiscard]] int createNew(const QString& path, const QByteArray& data, Permissions permissions = Default);

// Whether a failed link() means the file system has no hard links (FAT, some network shares).
bool lacksLinks(int error);

// Swaps two existing folders (or files) in one step with an exchange rename; when `destination`
// does not exist yet, `staged` is simply renamed to it. Never deletes anything.
[[nodiscard]] bool exchange(const QString& staged, const QString& destination);

// The permissions a new file of this user gets (0666 less the process's umask).
unsigned int usualFileMode();

} // namespace AtomicFile
