#pragma once

#include "KivShell/History/SQLiteDB.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// What the history keeps of one shot, copied from it on the caller's thread.
struct HistoryRecord {
    QString id; // upper-case UUID text
    QImage image;
    // What background indexing reads (the shot's indexImage); null: `image`.
    QImage indexImage;
    double scale = 1.0;
    double date = 0; // seconds since 1970
    std::optional<QString> appName;
    std::optional<QString> windowTitle;
    std::optional<QString> url;
    std::optional<QString> savedFile; // none for a shot never saved (or only exported)
    std::optional<QByteArray> bookmark;
};

// The write side of recording a shot, on the history's write queue: the private copy of an
// unsaved shot, the thumbnail, the row, its text row and the limit on private copies.
namespace HistoryRecorder {

inline constexpr int thumbnailSide = 360;
inline constexpr int privateKeep = 80;

struct Outcome {
    bool written = false;
    // Recognised text already stored for the shot (kept across recordings).
    QString body;
    QString thumbnailPath;
    // The thumbnail file existed before and was replaced.
    bool thumbnailReplaced = false;
    // Why the private copy of an unsaved shot could not be written; its row then has no file.
    std::optional<QString> privateCopyError;
};

QString thumbsFolder(const QString& dir);
QString recentFolder(const QString& dir);

// The thumbnail size: the longer side at most 360 pixels, the other side in proportion
// (truncated, at least 1).
QSize thumbnailSize(const QSize& imageSize);

Outcome write(SQLiteDB& db, bool hasFTS, const QString& dir, const HistoryRecord& record);

// Records again the private copies still in "Recent" that have no row (after the database was
// started anew): each gets its row, dated by its file, and a thumbnail. How many were recorded.
int restorePrivateCopies(SQLiteDB& db, bool hasFTS, const QString& dir);

} // namespace HistoryRecorder
