/*
 * Renames with a single renameat2 call, so the check for an existing target and the move are one
 * atomic step.
 */
#include "FileMove.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace FileMove {

bool sameFile(const QString& a, const QString& b)
{
    struct stat first { };
    struct stat second { };
    if (::stat(QFile::encodeName(a).constData(), &first) != 0
        || ::stat(QFile::encodeName(b).constData(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

int moveWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // Where case is ignored, renaming a.txt to A.txt finds the source itself at the target, and
    // RENAME_NOREPLACE would fail with EEXIST.
    const unsigned int flags = sameFile(from, to) ? 0 : RENAME_NOREPLACE;
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), flags) == 0)
        return 0;
    return errno;
}

} // namespace FileMove
