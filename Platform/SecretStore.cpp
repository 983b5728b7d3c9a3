#include "SecretStore.h"

#include "Log.h"

#include <QStringDecoder>

// GLib names a struct member "signals", which Qt defines as a keyword.
#undef signals
#include <libsecret/secret.h>

#include <memory>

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
using SchemaPtr = std::unique_ptr<SecretSchema, SchemaUnref>;
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
using PasswordPtr = std::unique_ptr<gchar, PasswordFree>;

// Items carry the schema name (libsecret's "xdg:schema") and the account.
SchemaPtr makeSchema(const QString& name)
{
    return SchemaPtr(secret_schema_new(
        name.toUtf8().constData(), SECRET_SCHEMA_NONE, "account", SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr));
}

void logFailure(const char* what, const GError* error)
{
    // The message names the service's problem; it never carries the secret.
    qCWarning(lcPlatform).noquote() << "SecretStore:" << what << "failed:"
                                    << (error ? QString::fromUtf8(error->message)
                                              : QStringLiteral("unknown error"));
}

} // namespace

namespace SecretStore {

Result store(const QString& schema, const QString& account, const QString& label, const QString& secret)
{
    const SchemaPtr itemSchema = makeSchema(schema);
    const QByteArray accountBytes = account.toUtf8();
    QByteArray secretBytes = secret.toUtf8();
    GError* rawError = nullptr;
    // The service replaces an item with the same attributes in one step, so a failure keeps the old one.
    const gboolean stored
        = secret_password_store_sync(itemSchema.get(), SECRET_COLLECTION_DEFAULT, label.toUtf8().constData(),
            secretBytes.constData(), nullptr, &rawError, "account", accountBytes.constData(), nullptr);
    secretBytes.fill('\0');
    const ErrorPtr error(rawError);
    if (!stored || error) {
        logFailure("store", error.get());
        return Result::unavailable;
    }
    return Result::ok;
}

std::optional<QString> lookup(const QString& schema, const QString& account)
{
    const SchemaPtr itemSchema = makeSchema(schema);
    const QByteArray accountBytes = account.toUtf8();
    GError* rawError = nullptr;
    const PasswordPtr password(secret_password_lookup_sync(
        itemSchema.get(), nullptr, &rawError, "account", accountBytes.constData(), nullptr));
    const ErrorPtr error(rawError);
    if (error) {
        logFailure("lookup", error.get());
        return std::nullopt;
    }
    if (!password)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(password.get(), qstrlen(password.get())));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

Result clear(const QString& schema, const QString& account)
{
    const SchemaPtr itemSchema = makeSchema(schema);
    const QByteArray accountBytes = account.toUtf8();
    GError* rawError = nullptr;
    // False without an error means there was nothing to delete.
    secret_password_clear_sync(
        itemSchema.get(), nullptr, &rawError, "account", accountBytes.constData(), nullptr);
    const ErrorPtr error(rawError);
    if (error) {
        logFailure("clear", error.get());
        return Result::unavailable;
    }
    return Result::ok;
}

} // namespace SecretStore
