#include "AtomicFile.h"

#include "Log.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace AtomicFile {

bool write(const QString& path, const QByteArray& data, Permissions permissions)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (permissions == OwnerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool exchange(const QString& staged, const QString& destination)
{
    const QByteArray from = QFile::encodeName(staged);
    const QByteArray to = QFile::encodeName(destination);
    if (!QFileInfo::exists(destination) && !QFileInfo(destination).isSymLink())
        return ::rename(from.constData(), to.constData()) == 0;
    if (::syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return true;
    qCWarning(lcPlatform) << "exchange rename failed:" << std::strerror(errno);
    return false;
}

} // namespace AtomicFile
