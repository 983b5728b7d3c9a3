#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QString>

#include <functional>

// A list kept as one JSON array in a file of the data folder, read entry by entry: an entry that
// does not decode is skipped (and logged without its content), the rest load. Before the first
// save that would drop what could not be read, the old file is kept beside it as "<name>.bak".
// Not thread-safe: one owner reads and saves.
class JsonListFile {
public:
    JsonListFile(QString path, const QLoggingCategory& category);

    const QString& path() const { return filePath; }
    QString backupPath() const { return filePath + QStringLiteral(".bak"); }

    // Reads the file, calling `decode` for each element in order; `decode` answers whether it took
    // the element. A missing file is an empty list.
    void load(const std::function<bool(const QJsonValue&)>& decode);

    // Whether the last load met a file or elements it could not read (kept until a save backs it up).
    bool hasUnreadContent() const { return unreadContent; }
    // Whether the last load met such content, also after the save that backed it up; and where
    // that content is now: the backup once made, else the file itself.
    bool lastLoadSkipped() const { return skippedAtLoad; }
    QString skippedContentFile() const;

    // Writes the array compactly, owner-only, replacing the file in one step; false when the
    // backup or the file could not be written (the old file then stays as it was).
    [[nodiscard]] bool save(const QJsonArray& entries);

private:
    QString filePath;
    const QLoggingCategory& log;
    bool unreadContent = false;
    bool skippedAtLoad = false;
};
