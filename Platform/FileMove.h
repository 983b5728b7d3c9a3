#pragma once

#include <QString>

// Moving files and folders within a file system without ever replacing what is at the target.
namespace FileMove {

// Whether both paths name one existing file (the same device and inode): a rename between them
// only changes letters of the name.
bool sameFile(const QString& a, const QString& b);
// Renames `from` to `to`, failing when `to` exists (a link included) unless both name one file.
// 0 on success, else the errno value.
[[nodiscard]] int moveWithoutReplacing(const QString& from, const QString& to);

} // namespace FileMove
