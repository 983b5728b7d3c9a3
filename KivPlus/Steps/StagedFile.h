#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

// A file written in pieces that appears under its name only when complete: the pieces go to a
// private staging file beside the destination (same file system), which commit() checks to its
// end (every write, the flush and the sync) and renames over the destination. Without a commit,
// or after a failed one, the staging file is removed and the destination is left as it was.
class StagedFile {
public:
    explicit StagedFile(const QString& destination);
    ~StagedFile();

    // Whether the staging file could be created.
    bool isOpen() const;
    // The open staging file, for writers that take a device (it reports the first failed write).
    QIODevice* device();
    bool write(const QByteArray& bytes);
    [[nodiscard]] bool commit();

    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

private:
    QString destination;
    QString staging;
    std::unique_ptr<QFile> file;
    bool failed = false;
    bool committed = false;
};
