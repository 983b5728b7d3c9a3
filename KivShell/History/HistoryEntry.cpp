/*
 * Turns one row of a `shots` query into a HistoryEntry; only the id is required, and other values
 * that do not convert become none, zero or false.
 */
#include "HistoryEntry.h"

#include <cmath>

namespace {

std::optional<QString> textColumn(const SQLiteDB::Row& row, const QString& name)
{
    const auto found = row.constFind(name);
    return found == row.constEnd() ? std::nullopt : found->asText();
}

} // namespace

std::optional<HistoryEntry> HistoryEntry::fromRow(const SQLiteDB::Row& row)
{
    const std::optional<QString> id = textColumn(row, QStringLiteral("id"));
    if (!id)
        return std::nullopt;
    const auto integer
        = [&](const char* name) { return row.value(QLatin1String(name)).asInteger().value_or(0); };
    HistoryEntry entry;
    entry.id = *id;
    entry.fileURL = textColumn(row, QStringLiteral("path"));
    entry.thumbnailURL = textColumn(row, QStringLiteral("thumb"));
    const double seconds = row.value(QStringLiteral("date")).asReal().value_or(0.0);
    // Keeps llround in range: below 1e13 seconds the product stays under 1e16, well inside 64
    // bits, while NaN, infinity or anything larger falls back to the 1970 epoch.
    const bool usable = std::isfinite(seconds) && std::fabs(seconds) < 1e13;
    entry.date = QDateTime::fromMSecsSinceEpoch(usable ? std::llround(seconds * 1000.0) : 0, Qt::UTC);
    entry.appName = textColumn(row, QStringLiteral("app"));
    entry.windowTitle = textColumn(row, QStringLiteral("window"));
    entry.sourceURL = textColumn(row, QStringLiteral("url"));
    entry.pixelSize = QSize(static_cast<int>(integer("w")), static_cast<int>(integer("h")));
    entry.isAnnotated = integer("annotated") == 1;
    entry.isPrivateCopy = integer("private") == 1;
    // An absent or empty snippet stays none; HistorySearch's newestRows selects no such column and
    // fills the snippet in after this returns.
    if (std::optional<QString> snip = textColumn(row, QStringLiteral("snip")); snip && !snip->isEmpty())
        entry.snippet = snip;
    entry.bookmarkData = row.value(QStringLiteral("bookmark")).asBlob();
    return entry;
}
