#pragma once

#include <QUrl>

#include <optional>
#include <utility>
#include <variant>

// Why an upload gave no link. The uploader adds its own cases (server answer, transport, …).
struct UploadError {
    enum class Kind {
        notConfigured,
    };
    Kind kind = Kind::notConfigured;

    static UploadError notConfigured() { return UploadError { Kind::notConfigured }; }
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
