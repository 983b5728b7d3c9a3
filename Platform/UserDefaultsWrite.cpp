#include "UserDefaultsState.h"

#include "AtomicFile.h"
#include "Log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>

namespace {

struct WriteFailures {
    QMutex mutex;
    std::function<void(const QString&)> handler;
    bool reported = false;
};

WriteFailures& writeFailures()
{
    static WriteFailures failures;
    return failures;
}

} // namespace

namespace UserDefaultsLocal {

QJsonValue toJson(const QVariant& value)
{
    switch (UserDefaults::kindOf(value)) {
    case UserDefaults::Kind::Bool:
        return value.toBool();
    case UserDefaults::Kind::Integer:
        return QJsonValue(value.toLongLong());
    case UserDefaults::Kind::Real:
        return value.toDouble();
    case UserDefaults::Kind::String:
        return value.toString();
    case UserDefaults::Kind::Data:
        return QJsonObject { { dataTag, QString::fromLatin1(value.toByteArray().toBase64()) } };
    case UserDefaults::Kind::Date:
        return QJsonObject { { dateTag, value.toDateTime().toUTC().toString(Qt::ISODateWithMs) } };
    case UserDefaults::Kind::List: {
        QJsonArray array;
        for (const QVariant& element : value.toList())
            array.append(toJson(element));
        return array;
    }
    case UserDefaults::Kind::Map: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.insert(it.key(), toJson(it.value()));
        return object;
    }
    case UserDefaults::Kind::Absent:
        break;
    }
    return QJsonValue(QJsonValue::Undefined);
}

QVariant normalised(const QVariant& value)
{
    // Callers may pass int, uint or float; the store keeps one integer and one real type.
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QVariant::fromValue<qint64>(value.toLongLong());
    case QMetaType::ULongLong:
        return QVariant::fromValue<qint64>(static_cast<qint64>(value.toULongLong()));
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString& s : value.toStringList())
            list.append(s);
        return list;
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant& element : value.toList())
            list.append(normalised(element));
        return list;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = normalised(it.value());
        return map;
    }
    default:
        return value;
    }
}

void noteWrite(bool written, const QString& filePath)
{
    WriteFailures& failures = writeFailures();
    std::function<void(const QString&)> handler;
    {
        QMutexLocker lock(&failures.mutex);
        if (written) {
            failures.reported = false;
            return;
        }
        if (failures.reported)
            return;
        failures.reported = true;
        handler = failures.handler;
    }
    if (handler)
        handler(filePath);
}

} // namespace UserDefaultsLocal

bool UserDefaults::State::save()
{
    QJsonObject object;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        object.insert(it.key(), UserDefaultsLocal::toJson(it.value()));
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    if (!AtomicFile::write(filePath, bytes, AtomicFile::OwnerOnly)) {
        qCWarning(lcPlatform) << "UserDefaults: settings not written to" << filePath;
        return false;
    }
    deferred.clear();
    return true;
}

bool UserDefaults::setObject(const QString& key, const QVariant& value)
{
    if (kindOf(value) == Kind::Absent) {
        qCWarning(lcPlatform) << "UserDefaults: value of unsupported type for" << key;
        return false;
    }
    bool written = false;
    QString file;
    {
        QMutexLocker lock(&d->mutex);
        d->deferred.remove(key);
        d->values.insert(key, UserDefaultsLocal::normalised(value));
        written = d->save();
        file = d->filePath;
    }
    UserDefaultsLocal::noteWrite(written, file);
    return written;
}

bool UserDefaults::setObjectDeferred(const QString& key, const QVariant& value)
{
    if (kindOf(value) == Kind::Absent) {
        qCWarning(lcPlatform) << "UserDefaults: value of unsupported type for" << key;
        return false;
    }
    QMutexLocker lock(&d->mutex);
    const QVariant stored = UserDefaultsLocal::normalised(value);
    d->values.insert(key, stored);
    d->deferred.insert(key, stored);
    return true;
}

bool UserDefaults::flush()
{
    bool written = false;
    QString file;
    {
        QMutexLocker lock(&d->mutex);
        if (d->deferred.isEmpty())
            return true;
        written = d->save();
        file = d->filePath;
    }
    UserDefaultsLocal::noteWrite(written, file);
    return written;
}

bool UserDefaults::remove(const QString& key)
{
    bool written = false;
    QString file;
    {
        QMutexLocker lock(&d->mutex);
        d->deferred.remove(key);
        if (d->values.remove(key) == 0)
            return true;
        written = d->save();
        file = d->filePath;
    }
    UserDefaultsLocal::noteWrite(written, file);
    return written;
}

void UserDefaults::setWriteFailureHandler(std::function<void(const QString& filePath)> handler)
{
    WriteFailures& failures = writeFailures();
    QMutexLocker lock(&failures.mutex);
    failures.handler = std::move(handler);
    failures.reported = false;
}
