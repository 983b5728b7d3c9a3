#pragma once

#include "KivOCR/TextGrab/OCRHistoryItem.h"

#include <QList>
#include <QString>

// The recent-text history: the last 50 texts grabbed, newest first, with sensitive values masked,
// kept in one JSON file readable by its owner only. Main thread.
class OCRHistoryStore {
public:
    static constexpr int limit = 50;

    // Loads the file entry by entry: an entry that cannot be read is skipped and logged, the rest
    // load. A file holding a masked-out value is masked and written back at once.
    explicit OCRHistoryStore(QString file);

    QList<OCRHistoryItem> items;
    const QString& file() const { return path; }
    // Entries (or the whole file) that could not be read at load; 0 when all were read.
    int unreadableAtLoad() const { return unreadable; }
    // Where the file as it was found is kept before the first save would drop its unreadable
    // entries.
    QString backupFile() const { return path + QStringLiteral(".bak"); }

    // Masks, removes older copies of the same text, inserts first, keeps 50, saves and notifies.
    // A blank text is not added.
    void add(OCRHistoryItem item);
    // Writes the file (0600 from its first byte); with notify posts "KivOCRHistoryDidChange",
    // whether or not the write succeeded. False when the write failed.
    bool save(bool notify);

    // The file's bytes for a list of items (compact JSON array).
    static QByteArray encode(const QList<OCRHistoryItem>& items);

private:
    void load();

    QString path;
    int unreadable = 0;
    bool backupPending = false;
};
