#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <vector>

// The base.png files our packages hold, by the image they encode: the next package of the same
// image (a draft written again after an edit, the package a quit leaves for the history, the save
// of a document saved before) links that file instead of encoding millions of pixels again. A 4K
// photograph takes a few hundred milliseconds of processor to encode and a link none, which is
// what lets a quit with several editors open end at once. Files are never changed in place (every
// write makes a new one), so a file still at its path with the same identity holds what it held.
// Thread-safe.
class EncodedBaseFiles {
public:
    static EncodedBaseFiles& shared();

    // `path` now holds `image` encoded at `dpi`.
    void remember(const QImage& image, double dpi, const QString& path);
    // Links a file known to hold `image` at `dpi` to `target` (a new name, never replacing one),
    // when there is one on the same file system with exactly the permissions `mode` (and, given
    // `onlyFrom`, at that path). False when nothing was linked: the caller encodes.
    bool link(const QImage& image, double dpi, const QString& target, unsigned int mode,
        const std::optional<QString>& onlyFrom = std::nullopt);
    // Copies a file known to hold `image` at `dpi`, whatever its permissions and file system, to
    // `target` (a new file with the permissions `mode`, synced to the disk), where no link may be
    // made: a private draft of a document the user keeps, or a capture saved as a document. The
    // bytes cost a few milliseconds to copy where a 4K image takes a few hundred to encode. False
    // when nothing was copied: the caller encodes.
    bool copy(const QImage& image, double dpi, const QString& target, unsigned int mode);
    void clear();

private:
    struct Entry {
        qint64 imageKey = 0;
        double dpi = 0;
        QString path;
        // The file as it was remembered: device, inode, size and time of the last change of
        // content.
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        unsigned int mode = 0;
    };
    // Enough for the drafts and documents of every editor open at once; the oldest go first.
    static constexpr size_t capacity = 32;
    // The files remembered for this very image (newest first) that `keep` accepts.
    std::vector<Entry> rememberedFor(const QImage& image, const std::function<bool(const Entry&)>& keep);

    std::mutex mutex;
    std::list<Entry> entries;
};
