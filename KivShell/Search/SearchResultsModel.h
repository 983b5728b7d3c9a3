#pragma once

#include "KivShell/History/HistoryEntry.h"

#include <QAbstractListModel>

// The search results as a list for the result grid: one row per entry, and the query the
// highlights follow (it changes with every keystroke, before the results do).
class SearchResultsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { EntryRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    void setEntries(const QList<HistoryEntry>& entries);
    const QList<HistoryEntry>& entries() const { return rows; }
    void setQuery(const QString& query);
    const QString& query() const { return text; }
    // Repaints the tiles whose thumbnail is this file.
    void thumbnailArrived(const QString& path);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<HistoryEntry> rows;
    QString text;
};
