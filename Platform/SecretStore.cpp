/*
 * Passes each secret call on to a keyring module whose bytes are built into the program and loaded
 * at the first call. The three calls fetch the same function table and go through it; without a
 * table they answer unavailable, so callers meet a missing module as they would a missing service.
 */
#include "Platform/SecretStore.h"

#include "Platform/EmbeddedModule.h"
#include "Platform/KeyringModuleApi.h"
#include "Platform/Log.h"

// The keyring module's bytes, placed in the program by the build (see CMakeLists.txt).
extern "C" const unsigned char vantleKeyringModuleStart[];
extern "C" const unsigned char vantleKeyringModuleEnd[];

namespace {

const VantleKeyringModule* keyringModule()
{
    // Set once, even when several threads make the first call together. A failed load is kept as
    // null too, so later calls do not try again.
    static const VantleKeyringModule* const loaded = []() -> const VantleKeyringModule* {
        const auto entry = reinterpret_cast<VantleKeyringEntry>(EmbeddedModule::load(
            QStringLiteral("vantle-keyring"), vantleKeyringModuleStart,
            static_cast<size_t>(vantleKeyringModuleEnd - vantleKeyringModuleStart), vantleKeyringEntryName));
        const VantleKeyringModule* table = entry ? entry() : nullptr;
        if (table && table->version != vantleKeyringModuleVersion) {
            qCWarning(lcPlatform) << "SecretStore: the keyring module is of another version";
            return nullptr;
        }
        return table;
    }();
    return loaded;
}

} // namespace

namespace SecretStore {

Result store(const QString& schema, const QString& account, const QString& label, const QString& secret,
    std::chrono::milliseconds timeout)
{
    const VantleKeyringModule* module = keyringModule();
    return module ? module->store(schema, account, label, secret, timeout) : Result::unavailable;
}

Found lookup(const QString& schema, const QString& account, std::chrono::milliseconds timeout)
{
    const VantleKeyringModule* module = keyringModule();
    // Unavailable here, not ok: ok without a secret would say that no item exists.
    return module ? module->lookup(schema, account, timeout) : Found { Result::unavailable, std::nullopt };
}

Result clear(const QString& schema, const QString& account, std::chrono::milliseconds timeout)
{
    const VantleKeyringModule* module = keyringModule();
    return module ? module->clear(schema, account, timeout) : Result::unavailable;
}

} // namespace SecretStore
