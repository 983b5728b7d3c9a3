#pragma once

#include <QString>
#include <QUrl>

#include <optional>
#include <utility>
#include <variant>

// Why an upload, a connection test or a deletion in the user's S3 store did not succeed.
struct UploadError {
    enum class Kind {
        // The server answered with a status outside 200…299 (0: the answer was not HTTP).
        http,
        // The request failed in transport; `text` is the system's description.
        network,
        notConfigured,
        unreadableFile,
        // No request address or public link can be formed from the configuration.
        badEndpoint,
        // The record belongs to another bucket or endpoint than the configured one: nothing was
        // deleted there, so the record stays.
        otherStore,
        // The keyring holding the secret failed (locked, unreachable, no answer); `text` says how.
        keyring,
    };
    Kind kind = Kind::notConfigured;
    int status = 0;
    // The texts of the error body's Code and Message elements, when present.
    std::optional<QString> code;
    std::optional<QString> message;
    QString text;

    static UploadError http(int status, std::optional<QString> code, std::optional<QString> message)
    {
        return UploadError { Kind::http, status, std::move(code), std::move(message), {} };
    }
    static UploadError network(QString text)
    {
        return UploadError { Kind::network, 0, {}, {}, std::move(text) };
    }
    static UploadError notConfigured() { return UploadError { Kind::notConfigured }; }
    static UploadError unreadableFile() { return UploadError { Kind::unreadableFile }; }
    static UploadError badEndpoint() { return UploadError { Kind::badEndpoint }; }
    static UploadError otherStore() { return UploadError { Kind::otherStore }; }
    static UploadError keyring(QString text)
    {
        return UploadError { Kind::keyring, 0, {}, {}, std::move(text) };
    }

    // The text shown to the user, in the interface language.
    QString errorDescription() const;

    bool operator==(const UploadError&) const = default;
};

// The outcome of an upload: the public link, or the error.
class UploadResult {
public:
    static UploadResult success(QUrl link) { return UploadResult(std::move(link)); }
    static UploadResult failure(UploadError error) { return UploadResult(std::move(error)); }

    bool isSuccess() const { return std::holds_alternative<QUrl>(value); }
    std::optional<QUrl> link() const
    {
        return isSuccess() ? std::optional<QUrl>(std::get<QUrl>(value)) : std::nullopt;
    }
    std::optional<UploadError> error() const
    {
        return isSuccess() ? std::nullopt : std::optional<UploadError>(std::get<UploadError>(value));
    }

private:
    explicit UploadResult(QUrl link)
        : value(std::move(link))
    { }
    explicit UploadResult(UploadError error)
        : value(std::move(error))
    { }
    std::variant<QUrl, UploadError> value;
};
