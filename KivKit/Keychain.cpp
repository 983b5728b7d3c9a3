/*
 * Maps the account calls onto SecretStore under one shared schema, so get() finds what set()
 * stored and an empty value clears it.
 */
#include "Keychain.h"

#include "Platform/SecretStore.h"

namespace {

const QString schema = QString::fromLatin1(Keychain::serviceName);

} // namespace

namespace Keychain {

bool set(const QString& value, const QString& account)
{
    if (value.isEmpty())
        return SecretStore::clear(schema, account) == SecretStore::Result::ok;
    // The label names the account, never the secret.
    const QString label = QStringLiteral("Vantle: ") + account;
    return SecretStore::store(schema, account, label, value) == SecretStore::Result::ok;
}

std::optional<QString> get(const QString& account)
{
    return SecretStore::lookup(schema, account);
}

} // namespace Keychain
