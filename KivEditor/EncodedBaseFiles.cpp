#include "KivEditor/EncodedBaseFiles.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace EncodedBaseFilesLocal {

qint64 modifiedNs(const struct stat& st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

} // namespace EncodedBaseFilesLocal

EncodedBaseFiles& EncodedBaseFiles::shared()
{
    static EncodedBaseFiles* instance = new EncodedBaseFiles;
    return *instance;
}

void EncodedBaseFiles::remember(const QImage& image, double dpi, const QString& path)
{
    if (image.isNull())
        return;
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    Entry entry { image.cacheKey(), dpi, path, quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
        EncodedBaseFilesLocal::modifiedNs(st) };
    std::lock_guard lock(mutex);
    // One entry per image and one per path: what was at that path before is gone.
    entries.remove_if([&entry](const Entry& e) {
        return (e.imageKey == entry.imageKey && e.dpi == entry.dpi) || e.path == entry.path;
    });
    entries.push_back(std::move(entry));
    while (entries.size() > capacity)
        entries.pop_front();
}

bool EncodedBaseFiles::link(const QImage& image, double dpi, const QString& target, unsigned int mode,
    const std::optional<QString>& onlyFrom)
{
    if (image.isNull())
        return false;
    Entry entry;
    {
        std::lock_guard lock(mutex);
        const qint64 key = image.cacheKey();
        auto found = std::find_if(entries.begin(), entries.end(),
            [key, dpi](const Entry& e) { return e.imageKey == key && e.dpi == dpi; });
        if (found == entries.end() || (onlyFrom && found->path != *onlyFrom))
            return false;
        entry = *found;
    }
    const QByteArray from = QFile::encodeName(entry.path);
    const QByteArray to = QFile::encodeName(target);
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    // Checked on the new name, so that a file put at the old path meanwhile is never taken: the
    // link must be the very file remembered, untouched, with the permissions asked for.
    struct stat st { };
    const bool same = ::lstat(to.constData(), &st) == 0 && S_ISREG(st.st_mode)
        && quint64(st.st_dev) == entry.device && quint64(st.st_ino) == entry.inode
        && qint64(st.st_size) == entry.size && EncodedBaseFilesLocal::modifiedNs(st) == entry.modifiedNs
        && (st.st_mode & 07777) == mode;
    if (!same) {
        ::unlink(to.constData());
        return false;
    }
    return true;
}

void EncodedBaseFiles::clear()
{
    std::lock_guard lock(mutex);
    entries.clear();
}
