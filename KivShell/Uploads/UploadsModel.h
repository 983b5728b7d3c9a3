#pragma once

#include "KivKit/Uploads/UploadError.h"
#include "KivShell/Uploads/UploadRecord.h"

#include <QAbstractListModel>
#include <QSet>
#include <QUuid>

#include <optional>

class Uploader;

// The uploads window's state: a copy of the uploader's records (refreshed on
// "KivShellUploadsDidChange"), the records whose deletion is in flight and the last deletion's
// error. Main thread.
class UploadsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { RecordRole = Qt::UserRole + 1, BusyRole };

    explicit UploadsModel(Uploader& uploader, QObject* parent = nullptr);

    const QList<UploadRecord>& records() const { return list; }
    const QSet<QUuid>& busy() const { return deleting; }
    const std::optional<QString>& error() const { return lastError; }
    Uploader& uploader() const { return source; }

    // Deletes the record from the store (after the user confirmed): its row shows a spinner until
    // the answer, a failure shows in the banner; starting clears the banner.
    void deleteRecord(const UploadRecord& record);
    // Drops the record from the list only; the stored object stays.
    void removeFromList(const UploadRecord& record);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

signals:
    void errorChanged();

private:
    void refresh();

    Uploader& source;
    QList<UploadRecord> list;
    QSet<QUuid> deleting;
    std::optional<QString> lastError;
};

Q_DECLARE_METATYPE(UploadRecord)
