/*
 * Keeps the recent texts in memory and mirrors them to one JSON file. The constructor loads once;
 * after that add changes the list and save rewrites the whole file from it. Loading and saving
 * share backupPending: load sets it when something could not be read, and the next save then
 * copies the old file aside before overwriting it.
 */
#include "KivOCR/TextGrab/OCRHistoryStore.h"
#include "Platform/StandardFolders.h"

#include "KivKit/Notifications.h"
#include "KivOCR/OCRText.h"
#include "KivOCR/SensitiveScanner/SensitiveScanner.h"
#include "Platform/AtomicFile.h"
#include "Platform/Log.h"
#include "Platform/NotificationCenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

OCRHistoryStore::OCRHistoryStore(QString file)
    : path(std::move(file))
{
    load();
}

void OCRHistoryStore::load()
{
    QFile in(path);
    // A missing file counts as an empty history: unreadable stays 0 and no backup is due.
    if (!in.exists() || !in.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = in.readAll();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        // A file that fails as a whole counts as one unreadable entry, so unreadableAtLoad() is
        // not 0 although no entry was looked at.
        unreadable = 1;
        backupPending = true;
        qCWarning(lcOCR) << "KivOCR: recent text file unreadable, starting empty";
        return;
    }
    bool masked = false;
    const QJsonArray array = document.array();
    for (const QJsonValue& value : array) {
        std::optional<OCRHistoryItem> item = OCRHistoryItem::fromJson(value);
        if (!item) {
            ++unreadable;
            continue;
        }
        // Redacting again on load catches a value that got into the file unmasked, for example by
        // editing. Entries that become equal through masking stay separate here; only add removes
        // copies.
        const QString redacted = SensitiveScanner::redact(item->text);
        if (redacted != item->text) {
            item->text = redacted;
            masked = true;
        }
        items.append(*item);
    }
    if (unreadable > 0) {
        backupPending = true;
        qCWarning(lcOCR) << "KivOCR: skipped" << unreadable << "unreadable recent text entries of"
                         << array.size();
    }
    // The list is newest first, so cutting the end drops the oldest. This comes before the save
    // below, which would otherwise write the surplus too.
    if (items.size() > limit)
        items.resize(limit);
    if (masked)
        save(false);
}

void OCRHistoryStore::add(OCRHistoryItem item)
{
    // Trimming serves this test only; the text is stored with its outer blanks.
    if (OCRText::trimAll(item.text).isEmpty())
        return;
    // Must come before the search for copies: stored texts are masked, so comparing the raw text
    // would miss an older copy. Two texts that differ only in what was masked therefore become one
    // entry.
    item.text = SensitiveScanner::redact(item.text);
    items.removeIf([&](const OCRHistoryItem& old) { return old.text == item.text; });
    items.prepend(std::move(item));
    while (items.size() > limit)
        items.removeLast();
    save(true);
}

QByteArray OCRHistoryStore::encode(const QList<OCRHistoryItem>& list)
{
    QJsonArray array;
    for (const OCRHistoryItem& item : list)
        array.append(item.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

bool OCRHistoryStore::save(bool notify)
{
    // Without a path the history lives in memory only; listeners are still told, though the result
    // is false.
    if (path.isEmpty()) {
        if (notify)
            NotificationCenter::defaultCenter().post(KivOCRHistoryDidChange);
        return false;
    }
    if (const QString folder = QFileInfo(path).absolutePath(); !QFileInfo::exists(folder))
        StandardFolders::makePrivateFolder(folder);
    // Entries that could not be read are kept aside once, before this write drops them.
    if (backupPending) {
        // QFile::copy does not overwrite an existing file, so an earlier backup has to go first.
        QFile::remove(backupFile());
        if (QFile::copy(path, backupFile()))
            QFile::setPermissions(backupFile(), QFile::ReadOwner | QFile::WriteOwner);
        backupPending = false;
    }
    const bool written = AtomicFile::write(path, encode(items), AtomicFile::OwnerOnly);
    if (!written)
        qCWarning(lcOCR) << "KivOCR: cannot write the recent text file";
    if (notify)
        NotificationCenter::defaultCenter().post(KivOCRHistoryDidChange);
    return written;
}
