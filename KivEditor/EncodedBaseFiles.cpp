#include "KivEditor/EncodedBaseFiles.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
        EncodedBaseFilesLocal::modifiedNs(st), unsigned(st.st_mode & 07777) };
    std::lock_guard lock(mutex);
    // What was at that path before is gone. An image may be in several files (a document and
    // its private draft), each for writes of its own kind.
    entries.remove_if([&entry](const Entry& e) { return e.path == entry.path; });
    entries.push_back(std::move(entry));
    while (entries.size() > capacity)
        entries.pop_front();
}

bool EncodedBaseFiles::link(const QImage& image, double dpi, const QString& target, unsigned int mode,
    const std::optional<QString>& onlyFrom)
{
    if (image.isNull())
        return false;
    std::vector<Entry> candidates;
    {
        std::lock_guard lock(mutex);
        const qint64 key = image.cacheKey();
        for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
            if (e->imageKey == key && e->dpi == dpi && e->mode == mode && (!onlyFrom || e->path == *onlyFrom))
                candidates.push_back(*e);
        }
    }
    const QByteArray to = QFile::encodeName(target);
    for (const Entry& entry : candidates) {
        if (::link(QFile::encodeName(entry.path).constData(), to.constData()) != 0)
            continue;
        // Checked on the new name, so that a file put at the old path meanwhile is never taken:
        // the link must be the very file remembered, untouched, with the permissions asked for.
        struct stat st { };
        const bool same = ::lstat(to.constData(), &st) == 0 && S_ISREG(st.st_mode)
            && quint64(st.st_dev) == entry.device && quint64(st.st_ino) == entry.inode
            && qint64(st.st_size) == entry.size && EncodedBaseFilesLocal::modifiedNs(st) == entry.modifiedNs
            && (st.st_mode & 07777) == mode;
        if (same)
            return true;
        ::unlink(to.constData());
    }
    return false;
}

void EncodedBaseFiles::clear()
{
    std::lock_guard lock(mutex);
    entries.clear();
}
