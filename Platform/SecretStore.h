#pragma once

#include <QString>

#include <optional>

// Secrets in the desktop's Secret Service (freedesktop secrets API, e.g. GNOME Keyring, KWallet),
// one item per (schema, account). Secrets are never logged and never written anywhere else.
// Calls are synchronous and may block briefly on D-Bus.
namespace SecretStore {

enum class Result {
    ok,
    // No Secret Service reachable, the keyring stayed locked, or the service refused.
    unavailable,
};

// Stores or replaces the item's secret in one step (the old secret stays when this fails).
[[nodiscard]] Result store(
    const QString& schema, const QString& account, const QString& label, const QString& secret);
// The stored secret; none when there is no item or the service cannot be reached.
std::optional<QString> lookup(const QString& schema, const QString& account);
// Deletes the item; ok also when there was none.
[[nodiscard]] Result clear(const QString& schema, const QString& account);

} // namespace SecretStore
