#pragma once

#include "KivShell/History/SQLiteDB.h"

#include <QByteArray>
#include <QDateTime>
#include <QSize>
#include <QString>

#include <optional>

// One history row as the menu, Home and search show it. Files are absolute paths.
struct HistoryEntry {
    QString id;
    std::optional<QString> fileURL;
    std::optional<QString> thumbnailURL;
    QDateTime date;
    std::optional<QString> appName;
    std::optional<QString> windowTitle;
    std::optional<QString> sourceURL;
    QSize pixelSize;
    bool isAnnotated = false;
    std::optional<QString> snippet;
    bool isPrivateCopy = false;
    std::optional<QByteArray> bookmarkData;

    bool operator==(const HistoryEntry&) const = default;

    // The entry of a `shots` row (with an optional `snip` column); none without a text id.
    static std::optional<HistoryEntry> fromRow(const SQLiteDB::Row& row);
};
