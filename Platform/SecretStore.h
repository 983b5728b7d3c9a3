#pragma once

#include <QString>

#include <chrono>
#include <optional>

// Secrets in the desktop's Secret Service (freedesktop secrets API, e.g. GNOME Keyring, KWallet),
// one item per (schema, account). Secrets are never logged and never written anywhere else.
//
// Every call blocks its thread while the service answers, and may show the keyring's own password
// prompt: never call these on the GUI thread. Each gives up once `timeout` has passed (the call is
// cancelled and a prompt it opened is dismissed); a service that ignores even that may hold the
// thread longer, so callers that must answer in time wait for it on a thread of its own.
namespace SecretStore {

enum class Result {
    ok,
    // The keyring is locked and was not unlocked: its prompt was dismissed or refused.
    locked,
    // No Secret Service reachable, or it refused or failed.
    unavailable,
    // No answer within the time limit.
    timedOut,
};

// Stores or replaces the item's secret in one step (the old secret stays when this fails).
[[nodiscard]] Result store(const QString& schema, const QString& account, const QString& label,
    const QString& secret, std::chrono::milliseconds timeout);

struct Found {
    Result result = Result::ok;
    // None when there is no item (result ok) or it could not be read.
    std::optional<QString> secret;
};
Found lookup(const QString& schema, const QString& account, std::chrono::milliseconds timeout);

// Deletes the item; ok also when there was none.
[[nodiscard]] Result clear(const QString& schema, const QString& account, std::chrono::milliseconds timeout);

} // namespace SecretStore
