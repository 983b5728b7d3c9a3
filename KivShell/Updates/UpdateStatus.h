#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The outcome of the last update check, or `checking` while one runs. Two statuses are equal when
// they are the same case; two `available` ones only when their versions and pages are equal too.
struct UpdateStatus {
    enum class Kind { available, idle, checking, latest, failed };

    Kind kind = Kind::idle;
    // Only for `available`: the newer version and the page that offers it (none when the feed
    // names no usable page).
    QString version;
    std::optional<QUrl> url;

    static UpdateStatus of(Kind kind) { return UpdateStatus { kind, {}, std::nullopt }; }
    static UpdateStatus available(const QString& version, const std::optional<QUrl>& url)
    {
        return UpdateStatus { Kind::available, version, url };
    }

    bool isAvailable() const { return kind == Kind::available; }
    bool operator==(const UpdateStatus& other) const;
};
