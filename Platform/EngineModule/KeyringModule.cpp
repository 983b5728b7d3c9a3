// The keyring module: libsecret (and GIO, which it brings) behind the table of
// Platform/KeyringModuleApi.h. Loaded by the program on the first keyring call.
#include "Platform/KeyringFailure.h"
#include "Platform/KeyringModuleApi.h"
#include "Platform/Log.h"

// The module logs under the program's category of the same name (its rules apply by name); the
// program's own definition is not visible from here.
Q_LOGGING_CATEGORY(lcPlatform, "app.vantle.platform")

#include <QStringDecoder>

// GLib names a struct member "signals", which Qt defines as a keyword.
#undef signals
#include <libsecret/secret.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

struct SchemaUnref {
    void operator()(SecretSchema* schema) const { secret_schema_unref(schema); }
};
struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct PasswordFree {
    void operator()(gchar* password) const { secret_password_free(password); }
};
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct ObjectListFree {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using SchemaPtr = std::unique_ptr<SecretSchema, SchemaUnref>;
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
using PasswordPtr = std::unique_ptr<gchar, PasswordFree>;
using ObjectListPtr = std::unique_ptr<GList, ObjectListFree>;

// Items carry the schema name (libsecret's "xdg:schema") and the account.
SchemaPtr makeSchema(const QString& name)
{
    return SchemaPtr(secret_schema_new(
        name.toUtf8().constData(), SECRET_SCHEMA_NONE, "account", SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr));
}

// Cancels the call it is handed to once the time is up: libsecret then stops waiting for the
// service and dismisses a prompt it opened.
class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds timeout)
        : cancel(g_cancellable_new())
    {
        watchdog = std::thread([this, timeout] {
            std::unique_lock lock(mutex);
            if (!wake.wait_for(lock, timeout, [this] { return done; })) {
                expired = true;
                g_cancellable_cancel(cancellable());
            }
        });
    }
    ~Deadline()
    {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        wake.notify_all();
        watchdog.join();
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    GCancellable* cancellable() const { return static_cast<GCancellable*>(cancel.get()); }
    bool hasExpired() const { return expired; }

private:
    std::unique_ptr<void, ObjectUnref> cancel;
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::atomic<bool> expired { false };
    std::thread watchdog;
};

// What a failed call means for the user. A call cancelled by anyone but the deadline is a
// dismissed unlock prompt.
SecretStore::Result classify(const GError* error, const Deadline& deadline)
{
    KeyringFailure failure;
    failure.timedOut = deadline.hasExpired() || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
    failure.cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    failure.locked = g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED);
    failure.noSuchObject = g_error_matches(error, SECRET_ERROR, SECRET_ERROR_NO_SUCH_OBJECT);
    // GDBus turns the bus's own errors (org.freedesktop.DBus.Error.*) into its error domain and
    // keeps the name of other services' errors: encoding gives the D-Bus name back for both.
    const std::unique_ptr<gchar, decltype(&g_free)> remote(
        error && (error->domain == G_DBUS_ERROR || g_dbus_error_is_remote_error(error))
            ? g_dbus_error_encode_gerror(error)
            : nullptr,
        &g_free);
    if (remote)
        failure.remoteError = remote.get();
    return failure.result();
}

void logFailure(const char* what, SecretStore::Result result, const GError* error)
{
    // The message names the service's problem; it never carries the secret.
    const char* kind = result == SecretStore::Result::timedOut ? "no answer in time"
        : result == SecretStore::Result::locked                ? "the keyring is locked"
                                                               : "failed";
    qCWarning(lcPlatform).noquote() << "SecretStore:" << what << kind
                                    << (error ? QString::fromUtf8(error->message) : QString());
}

// Whether a locked item of the schema and account exists: a lookup that found nothing after its
// unlock prompt was dismissed looks the same as one that found no item.
bool lockedItemExists(const SecretSchema* schema, const QByteArray& account, const Deadline& deadline)
{
    GError* rawError = nullptr;
    const ObjectListPtr found(secret_password_search_sync(schema, SECRET_SEARCH_ALL, deadline.cancellable(),
        &rawError, "account", account.constData(), nullptr));
    const ErrorPtr error(rawError);
    for (GList* entry = found.get(); entry; entry = entry->next) {
        if (SECRET_IS_ITEM(entry->data) && secret_item_get_locked(SECRET_ITEM(entry->data)))
            return true;
    }
    return false;
}

// Whether the keyring now holds the secret under the schema and account, read without asking to
// unlock anything. A create-item prompt that was dismissed can still be reported as a success.
bool holdsSecret(
    const SecretSchema* schema, const QByteArray& account, const QByteArray& secret, const Deadline& deadline)
{
    GError* rawError = nullptr;
    const ObjectListPtr found(secret_password_search_sync(schema,
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
        deadline.cancellable(), &rawError, "account", account.constData(), nullptr));
    const ErrorPtr error(rawError);
    for (GList* entry = found.get(); entry; entry = entry->next) {
        // A backend of another kind cannot be checked this way: its word is taken.
        if (!SECRET_IS_ITEM(entry->data))
            return true;
        SecretItem* item = SECRET_ITEM(entry->data);
        if (secret_item_get_locked(item))
            continue;
        SecretValue* value = secret_item_get_secret(item);
        if (!value)
            continue;
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        const bool same = QByteArrayView(bytes, qsizetype(length)) == QByteArrayView(secret);
        secret_value_unref(value);
        if (same)
            return true;
    }
    return false;
}

using SecretStore::Found;
using SecretStore::Result;

Result store(const QString& schema, const QString& account, const QString& label, const QString& secret,
    std::chrono::milliseconds timeout)
{
    const SchemaPtr itemSchema = makeSchema(schema);
    const QByteArray accountBytes = account.toUtf8();
    QByteArray secretBytes = secret.toUtf8();
    GError* rawError = nullptr;
    const Deadline deadline(timeout);
    // The service replaces an item with the same attributes in one step, so a failure keeps the old one.
    const gboolean stored = secret_password_store_sync(itemSchema.get(), SECRET_COLLECTION_DEFAULT,
        label.toUtf8().constData(), secretBytes.constData(), deadline.cancellable(), &rawError, "account",
        accountBytes.constData(), nullptr);
    const ErrorPtr error(rawError);
    const bool held = stored && !error && holdsSecret(itemSchema.get(), accountBytes, secretBytes, deadline);
    secretBytes.fill('\0');
    if (held)
        return Result::ok;
    if (stored && !error) {
        const Result result = deadline.hasExpired() ? Result::timedOut : Result::locked;
        logFailure("store", result, nullptr);
        return result;
    }
    // Without an error the keyring's prompt was dismissed.
    const Result result = error ? classify(error.get(), deadline) : Result::locked;
    logFailure("store", result, error.get());
    return result;
}

Found lookup(const QString& schema, const QString& account, std::chrono::milliseconds timeout)
{
    const SchemaPtr itemSchema = makeSchema(schema);
    const QByteArray accountBytes = account.toUtf8();
    GError* rawError = nullptr;
    const Deadline deadline(timeout);
    const PasswordPtr password(secret_password_lookup_sync(
        itemSchema.get(), deadline.cancellable(), &rawError, "account", accountBytes.constData(), nullptr));
    const ErrorPtr error(rawError);
    if (error) {
        const Result result = classify(error.get(), deadline);
        logFailure("lookup", result, error.get());
        return { result, std::nullopt };
    }
    if (!password) {
        if (!deadline.hasExpired() && lockedItemExists(itemSchema.get(), accountBytes, deadline)) {
            logFailure("lookup", Result::locked, nullptr);
            return { Result::locked, std::nullopt };
        }
        return { deadline.hasExpired() ? Result::timedOut : Result::ok, std::nullopt };
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(password.get(), qstrlen(password.get())));
    if (decoder.hasError())
        return { Result::ok, std::nullopt };
    return { Result::ok, text };
}

Result clear(const QString& schema, const QString& account, std::chrono::milliseconds timeout)
{
    const SchemaPtr itemSchema = makeSchema(schema);
    const QByteArray accountBytes = account.toUtf8();
    GError* rawError = nullptr;
    const Deadline deadline(timeout);
    // False without an error means there was nothing to delete.
    secret_password_clear_sync(
        itemSchema.get(), deadline.cancellable(), &rawError, "account", accountBytes.constData(), nullptr);
    const ErrorPtr error(rawError);
    if (error) {
        const Result result = classify(error.get(), deadline);
        logFailure("clear", result, error.get());
        return result;
    }
    return Result::ok;
}

constexpr VantleKeyringModule table { vantleKeyringModuleVersion, &store, &lookup, &clear };

} // namespace

extern "C" __attribute__((visibility("default"))) const VantleKeyringModule* vantleKeyringModule()
{
    return &table;
}
