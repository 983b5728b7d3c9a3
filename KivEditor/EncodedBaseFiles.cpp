#include "KivEditor/EncodedBaseFiles.h"

#include <QFile>
#include <QScopeGuard>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace EncodedBaseFilesLocal {

qint64 modifiedNs(const struct stat& st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// The open file is still the one remembered, untouched since.
bool isRemembered(int descriptor, quint64 device, quint64 inode, qint64 size, qint64 modified)
{
    struct stat st { };
    return ::fstat(descriptor, &st) == 0 && S_ISREG(st.st_mode) && quint64(st.st_dev) == device
        && quint64(st.st_ino) == inode && qint64(st.st_size) == size && modifiedNs(st) == modified;
}

// All `size` bytes of `from` into `to`, through the kernel where it can.
bool copyBytes(int from, int to, qint64 size)
{
    off_t done = 0;
    while (done < size) {
        const ssize_t moved = ::copy_file_range(from, &done, to, nullptr, size_t(size - done), 0);
        if (moved > 0)
            continue;
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved == 0 || (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP))
            return false;
        // A file system that cannot copy by itself: through a buffer.
        std::vector<char> buffer(1 << 20);
        while (done < size) {
            const ssize_t got
                = ::pread(from, buffer.data(), std::min(buffer.size(), size_t(size - done)), done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            for (ssize_t put = 0; put < got;) {
                const ssize_t wrote = ::write(to, buffer.data() + put, size_t(got - put));
                if (wrote < 0 && errno == EINTR)
                    continue;
                if (wrote <= 0)
                    return false;
                put += wrote;
            }
            done += got;
        }
    }
    return true;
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

std::vector<EncodedBaseFiles::Entry> EncodedBaseFiles::rememberedFor(
    const QImage& image, const std::function<bool(const Entry&)>& keep)
{
    std::vector<Entry> found;
    std::lock_guard lock(mutex);
    const qint64 key = image.cacheKey();
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        if (e->imageKey == key && keep(*e))
            found.push_back(*e);
    }
    return found;
}

bool EncodedBaseFiles::link(const QImage& image, double dpi, const QString& target, unsigned int mode,
    const std::optional<QString>& onlyFrom)
{
    if (image.isNull())
        return false;
    const std::vector<Entry> candidates = rememberedFor(image,
        [&](const Entry& e) { return e.dpi == dpi && e.mode == mode && (!onlyFrom || e.path == *onlyFrom); });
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

bool EncodedBaseFiles::copy(const QImage& image, double dpi, const QString& target, unsigned int mode)
{
    if (image.isNull())
        return false;
    const std::vector<Entry> candidates = rememberedFor(image, [&](const Entry& e) { return e.dpi == dpi; });
    const QByteArray to = QFile::encodeName(target);
    for (const Entry& entry : candidates) {
        // Never waiting at a pipe put in its place: what opened is checked to be the file remembered.
        const int source = ::open(
            QFile::encodeName(entry.path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (source < 0)
            continue;
        const auto closeSource = qScopeGuard([source] { ::close(source); });
        if (!EncodedBaseFilesLocal::isRemembered(
                source, entry.device, entry.inode, entry.size, entry.modifiedNs))
            continue;
        const int copyTo = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (copyTo < 0)
            return false;
        // The umask has no say: the package asked for exactly these permissions.
        bool copied
            = ::fchmod(copyTo, mode) == 0 && EncodedBaseFilesLocal::copyBytes(source, copyTo, entry.size);
        // Checked again after the copy: a file written in place meanwhile is never taken.
        copied = copied
            && EncodedBaseFilesLocal::isRemembered(
                source, entry.device, entry.inode, entry.size, entry.modifiedNs)
            && ::fsync(copyTo) == 0;
        copied = ::close(copyTo) == 0 && copied;
        if (copied)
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
