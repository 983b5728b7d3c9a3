/*
 * Loads and saves a JSON array while keeping content that could not be read. A load sets two flags
 * when the file or an entry is refused; save reads unreadContent to decide whether the old bytes
 * must go to the backup first, and clears it only after the new file is written. The skippedAtLoad
 * flag stays set until the next load, so the loss can still be reported after a save.
 */
#include "KivKit/Files/JsonListFile.h"
#include "Platform/StandardFolders.h"

#include "Platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

JsonListFile::JsonListFile(QString path, const QLoggingCategory& category)
    : filePath(std::move(path))
    , log(category)
{ }

// While unreadContent is set, a backup already on disk can only stem from an earlier save, so the
// answer is the main file.
QString JsonListFile::skippedContentFile() const
{
    return QFileInfo::exists(backupPath()) && !unreadContent ? backupPath() : filePath;
}

void JsonListFile::load(const std::function<bool(const QJsonValue&)>& decode)
{
    // Both flags are cleared before the existence check, so a missing file also wipes the result
    // of an earlier load.
    unreadContent = false;
    skippedAtLoad = false;
    QFile file(filePath);
    if (!file.exists())
        return;
    const QString name = QFileInfo(filePath).fileName();
    if (!file.open(QIODevice::ReadOnly)) {
        unreadContent = skippedAtLoad = true;
        qCWarning(log).noquote() << name << "could not be opened:" << file.errorString();
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        unreadContent = skippedAtLoad = true;
        qCWarning(log).noquote() << name << "is not a JSON list; it is kept as"
                                 << QFileInfo(backupPath()).fileName() << "at the next save";
        return;
    }
    int skipped = 0;
    for (const QJsonValue& value : document.array()) {
        if (!decode(value))
            ++skipped;
    }
    if (skipped > 0) {
        unreadContent = skippedAtLoad = true;
        qCWarning(log).noquote() << name << ": skipped" << skipped << "entries that could not be read";
    }
}

bool JsonListFile::save(const QJsonArray& entries)
{
    // The lists live in the data folder, which is the user's alone.
    if (const QString folder = QFileInfo(filePath).absolutePath(); !QFileInfo::exists(folder))
        StandardFolders::makePrivateFolder(folder);
    // The backup must succeed before the main file is replaced: on failure the early return leaves
    // the only copy of the unread entries in place.
    if (unreadContent && QFileInfo::exists(filePath)) {
        QFile old(filePath);
        if (!old.open(QIODevice::ReadOnly)
            || !AtomicFile::write(backupPath(), old.readAll(), AtomicFile::OwnerOnly)) {
            qCWarning(log).noquote() << "could not keep" << QFileInfo(filePath).fileName()
                                     << "as a backup; not saved";
            return false;
        }
    }
    if (!AtomicFile::write(
            filePath, QJsonDocument(entries).toJson(QJsonDocument::Compact), AtomicFile::OwnerOnly)) {
        qCWarning(log).noquote() << "could not write" << QFileInfo(filePath).fileName();
        return false;
    }
    unreadContent = false;
    return true;
}
