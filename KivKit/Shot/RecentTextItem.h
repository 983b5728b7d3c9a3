#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// One entry of the recent-text history as the hub hands it out.
struct RecentTextItem {
    QUuid id;
    QDateTime date;
    QString text;
    // Stored value of the text-grab kind: "text", "table", "info", "translate" or "qr".
    QString kind;
    std::optional<QString> appName;

    bool operator==(const RecentTextItem&) const = default;

    // One-line label for menus: the first non-blank line, trimmed, shortened to 90 characters as
    // the user sees them ("…" replaces the end of a longer line).
    QString title() const;
};
