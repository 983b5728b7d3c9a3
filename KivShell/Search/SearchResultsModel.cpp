/*
 * Holds a copy of the entries and the query, resetting the view for new entries but sending only
 * dataChanged for a new query or thumbnail, which keeps selection and scroll position.
 */
#include "SearchResultsModel.h"

void SearchResultsModel::setEntries(const QList<HistoryEntry>& entries)
{
    beginResetModel();
    rows = entries;
    endResetModel();
}

void SearchResultsModel::setQuery(const QString& query)
{
    if (text == query)
        return;
    text = query;
    // Without the check, an empty list would ask for row -1.
    if (!rows.isEmpty())
        emit dataChanged(index(0), index(static_cast<int>(rows.size()) - 1));
}

void SearchResultsModel::thumbnailArrived(const QString& path)
{
    for (int row = 0; row < rows.size(); ++row) {
        // No early exit, as several rows may share one thumbnail; an entry without one never
        // matches.
        if (rows.at(row).thumbnailURL == path)
            emit dataChanged(index(row), index(row));
    }
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return {};
    const HistoryEntry& entry = rows.at(index.row());
    switch (role) {
    case Qt::ToolTipRole:
        return entry.windowTitle && !entry.windowTitle->isEmpty() ? QVariant(*entry.windowTitle) : QVariant();
    case Qt::DisplayRole:
        return entry.snippet.value_or(QString());
    default:
        return {};
    }
}
