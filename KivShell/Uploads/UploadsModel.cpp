/*
 * Presents the uploader's records to a list view as flat rows, where every change is a full model
 * reset. A deletion is marked busy, handed to the uploader and settled in its callback, which
 * clears the mark, stores an error if there is one and refreshes. Rows can shift with each reset,
 * so a deletion is followed by record id, not by row.
 */
#include "KivShell/Uploads/UploadsModel.h"

#include "KivKit/Notifications.h"
#include "KivShell/Uploads/Uploader.h"
#include "Platform/NotificationCenter.h"

#include <QPointer>

UploadsModel::UploadsModel(Uploader& uploader, QObject* parent)
    : QAbstractListModel(parent)
    , source(uploader)
    , list(uploader.records())
    , lastError(uploader.unreadNotice())
{
    NotificationCenter::defaultCenter().observe(
        KivShellUploadsDidChange, this, [this](const QVariant&) { refresh(); });
}

void UploadsModel::refresh()
{
    beginResetModel();
    list = source.records();
    endResetModel();
}

void UploadsModel::deleteRecord(const UploadRecord& record)
{
    // Marked before refresh(), because the reset is what makes the view ask for BusyRole again.
    // The callback clears the mark before its own refresh() for the same reason.
    deleting.insert(record.id);
    lastError.reset();
    emit errorChanged();
    refresh();
    QPointer<UploadsModel> self(this);
    const QUuid id = record.id;
    source.deleteRecord(record, [self, id](std::optional<UploadError> error) {
        if (!self)
            return;
        self->deleting.remove(id);
        if (error) {
            self->lastError = error->errorDescription();
            emit self->errorChanged();
        }
        self->refresh();
    });
}

void UploadsModel::removeFromList(const UploadRecord& record)
{
    source.remove(record);
}

int UploadsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(list.size());
}

QVariant UploadsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= list.size())
        return {};
    const UploadRecord& record = list.at(index.row());
    switch (role) {
    case RecordRole:
        return QVariant::fromValue(record);
    case BusyRole:
        return deleting.contains(record.id);
    case Qt::DisplayRole:
        return QString::fromUtf8(record.link.toEncoded());
    default:
        return {};
    }
}
