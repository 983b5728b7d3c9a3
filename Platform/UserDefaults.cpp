/*
 * Gives typed access to a store of settings kept in memory and loaded from a file, and manages the
 * application's shared instance. The typed readers fetch a copy through object(), which takes the
 * store's lock, and then check its kind without the lock. A second lock guards the creation and
 * redirection of the shared store; where both are needed, it is taken before the store's own.
 */
#include "UserDefaults.h"

#include "ProcessEnd.h"
#include "StandardFolders.h"
#include "UserDefaultsState.h"

#include <QMutexLocker>

namespace {

QMutex& standardMutex()
{
    static QMutex mutex;
    return mutex;
}

// Callers must hold standardMutex() while they use the returned reference, since the pointer
// itself may be filled in by another thread.
std::unique_ptr<UserDefaults>& standardStore()
{
    static std::unique_ptr<UserDefaults> store;
    // What is stored without a write reaches the disk however the process ends, as the store's
    // end writes it in the ordinary exit.
    static const bool finished = [] {
        // Registered once, with the first use of the slot. The function looks the store up when it
        // runs, so it covers a store created later and does nothing if there was none.
        ProcessEnd::add(ProcessEnd::Stage::writes, [] {
            QMutexLocker lock(&standardMutex());
            if (standardStore())
                standardStore()->flush();
        });
        return true;
    }();
    Q_UNUSED(finished);
    return store;
}

} // namespace

UserDefaults& UserDefaults::standard()
{
    QMutexLocker lock(&standardMutex());
    auto& store = standardStore();
    if (!store)
        store = std::make_unique<UserDefaults>(
            StandardFolders::configFolder() + QStringLiteral("/defaults.json"));
    return *store;
}

void UserDefaults::setStandardFile(const QString& filePath)
{
    QMutexLocker lock(&standardMutex());
    auto& store = standardStore();
    if (store) {
        // The store is redirected in place rather than replaced, so references already handed out
        // by standard() stay valid.
        QMutexLocker inner(&store->d->mutex);
        // What is deferred belongs to the old file.
        if (!store->d->deferred.isEmpty())
            store->d->save();
        // Cleared before load(), which lays the deferred values over what it read; otherwise the
        // old file's values would show up in the new one.
        store->d->deferred.clear();
        store->d->filePath = filePath;
        store->d->load();
        store->d->rewriteIfDamaged();
    } else {
        store = std::make_unique<UserDefaults>(filePath);
    }
}

UserDefaults::UserDefaults(const QString& filePath)
    : d(std::make_unique<State>())
{
    d->filePath = filePath;
    d->load();
    // Comes after load(), which is what finds out whether the file is damaged.
    d->rewriteIfDamaged();
}

UserDefaults::~UserDefaults()
{
    // Values set with setObjectDeferred() may exist in memory only, so they are written before the
    // state goes away.
    flush();
}

QString UserDefaults::filePath() const
{
    QMutexLocker lock(&d->mutex);
    return d->filePath;
}

// The integer types of all widths count as Integer and a string list counts as List. An invalid
// QVariant ends in the default branch, which is how a missing key becomes Absent.
UserDefaults::Kind UserDefaults::kindOf(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return Kind::Bool;
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Real;
    case QMetaType::QString:
        return Kind::String;
    case QMetaType::QByteArray:
        return Kind::Data;
    case QMetaType::QDateTime:
        return Kind::Date;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return Kind::List;
    case QMetaType::QVariantMap:
        return Kind::Map;
    default:
        return Kind::Absent;
    }
}

QVariant UserDefaults::object(const QString& key) const
{
    QMutexLocker lock(&d->mutex);
    // A missing key gives an invalid QVariant, on which the typed readers rely.
    return d->values.value(key);
}

UserDefaults::Kind UserDefaults::kind(const QString& key) const
{
    return kindOf(object(key));
}

bool UserDefaults::contains(const QString& key) const
{
    QMutexLocker lock(&d->mutex);
    return d->values.contains(key);
}

QStringList UserDefaults::keys() const
{
    QMutexLocker lock(&d->mutex);
    return d->values.keys();
}

std::optional<bool> UserDefaults::boolValue(const QString& key) const
{
    const QVariant v = object(key);
    // One comparison covers both a missing key, whose kind is Absent, and a value of another kind;
    // the other typed readers work the same way.
    if (kindOf(v) != Kind::Bool)
        return std::nullopt;
    return v.toBool();
}

std::optional<qint64> UserDefaults::integerValue(const QString& key) const
{
    const QVariant v = object(key);
    if (kindOf(v) != Kind::Integer)
        return std::nullopt;
    return v.toLongLong();
}

std::optional<double> UserDefaults::realValue(const QString& key) const
{
    const QVariant v = object(key);
    const Kind k = kindOf(v);
    // Integers must be accepted: the file cannot tell 3 from 3.0, so a real stored as 3.0 is
    // loaded as the integer 3 and would otherwise read as none.
    if (k != Kind::Real && k != Kind::Integer)
        return std::nullopt;
    return v.toDouble();
}

std::optional<QString> UserDefaults::stringValue(const QString& key) const
{
    const QVariant v = object(key);
    if (kindOf(v) != Kind::String)
        return std::nullopt;
    return v.toString();
}

std::optional<QByteArray> UserDefaults::dataValue(const QString& key) const
{
    const QVariant v = object(key);
    if (kindOf(v) != Kind::Data)
        return std::nullopt;
    return v.toByteArray();
}

std::optional<QDateTime> UserDefaults::dateValue(const QString& key) const
{
    const QVariant v = object(key);
    if (kindOf(v) != Kind::Date)
        return std::nullopt;
    return v.toDateTime();
}

std::optional<QVariantList> UserDefaults::listValue(const QString& key) const
{
    const QVariant v = object(key);
    if (kindOf(v) != Kind::List)
        return std::nullopt;
    return v.toList();
}

std::optional<QVariantMap> UserDefaults::mapValue(const QString& key) const
{
    const QVariant v = object(key);
    if (kindOf(v) != Kind::Map)
        return std::nullopt;
    return v.toMap();
}

void UserDefaults::reload()
{
    QMutexLocker lock(&d->mutex);
    // Values in memory are dropped for those in the file, except deferred ones, which load() puts
    // back on top.
    d->load();
    d->rewriteIfDamaged();
}

std::optional<QString> UserDefaults::damagedCopy() const
{
    QMutexLocker lock(&d->mutex);
    // Each load() resets this first, so a clean reload clears an earlier damage report.
    return d->damagedCopy;
}
