#pragma once

#include <QString>

#include <optional>

// Secrets of the application (the S3 secret key under the account "s3.secret") in the desktop's
// Secret Service, under the schema "app.olvenna.vantle". Calls block the calling thread briefly.
namespace Keychain {

// Stores the text for the account, replacing the old one in one step; an empty text deletes the
// item. False when the Secret Service could not be reached or refused (the old secret then stays).
[[nodiscard]] bool set(const QString& value, const QString& account);
// The stored text, or none (no item, locked or unreachable service, not UTF-8).
std::optional<QString> get(const QString& account);

inline constexpr const char* serviceName = "app.olvenna.vantle";

} // namespace Keychain
