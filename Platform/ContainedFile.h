#pragma once

#include <QByteArray>
#include <QString>

// Reading files that an outside folder (a document package, a draft) names: each part of the
// relative path is opened inside the folder without following links, and only a regular file is
// read, so a link, a FIFO or a device inside the folder reads as missing and never hangs.
namespace ContainedFile {

enum class Status { ok, missing, tooLarge, failed };

struct Result {
    Status status = Status::failed;
    QByteArray data;
    // The system's words for a failure.
    QString error;
};

// Reads `relativePath` ("document.json", "images/NAME.png") inside `folder`, at most `maxBytes`.
Result read(const QString& folder, const QString& relativePath, qint64 maxBytes);

// Removes a folder and everything in it without following any link inside it; a link at `path`
// itself is not followed either (nothing is removed). Returns false when something stayed.
bool removeFolder(const QString& path);

} // namespace ContainedFile
