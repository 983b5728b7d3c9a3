/*
 * Creates a staging file, collects the pieces in it and renames it over the destination. Creation
 * can fail without an exception, so isOpen() comes first; then the writes, then one commit(). The
 * destructor removes whatever was not committed.
 */
#include "KivPlus/Steps/StagedFile.h"

#include <QFileInfo>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

StagedFile::StagedFile(const QString& destination)
    : destination(destination)
{
    const QFileInfo info(destination);
    // "guide.pdf" is staged as ".guide.pdf.", twelve hex digits and ".part".
    staging = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.')
        + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".part");
    const QByteArray path = QFile::encodeName(staging);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        staging.clear();
        return;
    }
    file = std::make_unique<QFile>();
    // From here QFile closes the descriptor; had open failed, it would still be ours to close.
    if (!file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(path.constData());
        file.reset();
        staging.clear();
    }
}

StagedFile::~StagedFile()
{
    if (!committed && !staging.isEmpty()) {
        file.reset();
        ::unlink(QFile::encodeName(staging).constData());
    }
}

bool StagedFile::isOpen() const
{
    return static_cast<bool>(file);
}

QIODevice* StagedFile::device()
{
    return file.get();
}

bool StagedFile::write(const QByteArray& bytes)
{
    if (!file || failed)
        return false;
    // A short write counts as failed, and the flag stays set, so commit() refuses.
    if (file->write(bytes) != bytes.size())
        failed = true;
    return !failed;
}

bool StagedFile::commit()
{
    if (!file || failed || committed)
        return false;
    // A buffered write fails for good only at the flush.
    if (!file->flush() || file->error() != QFileDevice::NoError)
        return false;
    // EINVAL and EROFS mean that the file cannot be synced at all, not that data was lost.
    if (::fsync(file->handle()) != 0 && errno != EINVAL && errno != EROFS)
        return false;
    file->close();
    if (file->error() != QFileDevice::NoError)
        return false;
    if (std::rename(QFile::encodeName(staging).constData(), QFile::encodeName(destination).constData()) != 0)
        return false;
    committed = true;
    return true;
}
