#pragma once

#include "KivKit/Formats/RawEnum.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <optional>

// What a recent-text entry was copied from.
enum class OCRHistoryKind { text, table, info, translate, qr };

template <> struct RawCases<OCRHistoryKind> {
    static constexpr std::array<std::pair<OCRHistoryKind, const char*>, 5> table { {
        { OCRHistoryKind::text, "text" },
        { OCRHistoryKind::table, "table" },
        { OCRHistoryKind::info, "info" },
        { OCRHistoryKind::translate, "translate" },
        { OCRHistoryKind::qr, "qr" },
    } };
};

// One entry of the recent-text history.
struct OCRHistoryItem {
    QUuid id;
    QDateTime date;
    // Sensitive values already masked.
    QString text;
    OCRHistoryKind kind = OCRHistoryKind::text;
    std::optional<QString> appName;
    int lineCount = 0;

    bool operator==(const OCRHistoryItem& other) const;

    // The menu title: the first non-empty line, trimmed of blanks, at most 60 characters.
    QString preview() const;

    // {"id": upper-case UUID, "date": ISO 8601 UTC without fractions, "text", "kind", "appName"
    // (left out when absent), "lineCount"}.
    QJsonObject toJson() const;
    // None when a key is missing, has the wrong type or an unknown value.
    static std::optional<OCRHistoryItem> fromJson(const QJsonValue& value);
};
