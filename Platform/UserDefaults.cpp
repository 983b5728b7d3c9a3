#include "UserDefaults.h"

#include "AtomicFile.h"
#include "Log.h"
#include "StandardFolders.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cmath>

namespace {

// Data and dates have no JSON type of their own: they are written as one-member tagged objects.
const QString dataTag = QStringLiteral("$data");
const QString dateTag = QStringLiteral("$date");

QVariant fromJson(const QJsonValue& value);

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

QVariant fromJsonNumber(double number)
{
    // Integral numbers in the 53-bit exact range come back as integers; JSON cannot tell 3 from 3.0.
    if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9007199254740992.0)
        return QVariant::fromValue<qint64>(static_cast<qint64>(number));
    return number;
}

QVariant fromJson(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return fromJsonNumber(value.toDouble());
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue& element : value.toArray()) {
            QVariant item = fromJson(element);
            if (item.isValid())
                list.append(item);
        }
        return list;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        QVariantMap map;
        for (auto it = object.begin(); it != object.end(); ++it) {
            QVariant item = fromJson(it.value());
            if (item.isValid())
                map.insert(it.key(), item);
        }
        // Tags are recognised on what is kept, not on what the file held: a map left with one
        // tag-like member is written back as exactly that tag, and must read the same next time.
        if (map.size() == 1) {
            const QVariant only = map.cbegin().value();
            const bool text = only.metaType().id() == QMetaType::QString;
            if (text && map.cbegin().key() == dataTag)
                return QByteArray::fromBase64(only.toString().toLatin1());
            if (text && map.cbegin().key() == dateTag) {
                const QDateTime date = QDateTime::fromString(only.toString(), Qt::ISODateWithMs);
                return date.isValid() ? QVariant(date) : QVariant();
            }
        }
        return map;
    }
    default:
        return {};
    }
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

// After a write (outside the store's lock): the first failure after a success is reported.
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

std::unique_ptr<UserDefaults>& standardStore()
{
    static std::unique_ptr<UserDefaults> store;
    return store;
}

QMutex& standardMutex()
{
    static QMutex mutex;
    return mutex;
}

} // namespace

namespace UserDefaultsLocal {

// The end of the JSON value that starts at `at` (a string, a number, a literal, an array or an
// object), found by matching brackets outside strings; -1 when the text ends first.
qsizetype valueEnd(const QByteArray& text, qsizetype at)
{
    int depth = 0;
    bool inString = false;
    for (qsizetype i = at; i < text.size(); ++i) {
        const char c = text.at(i);
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"') {
                inString = false;
                if (depth == 0)
                    return i + 1;
            }
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
            ++depth;
        else if (c == '}' || c == ']') {
            if (depth == 0)
                return i;
            if (--depth == 0)
                return i + 1;
        } else if (c == ',' && depth == 0)
            return i;
    }
    return -1;
}

qsizetype skipSpace(const QByteArray& text, qsizetype at)
{
    while (at < text.size()
        && (text.at(at) == ' ' || text.at(at) == '\n' || text.at(at) == '\r' || text.at(at) == '\t'))
        ++at;
    return at;
}

// Where the member after `at` starts: past the next comma outside strings and brackets; -1 when the
// object or the text ends first.
qsizetype nextMember(const QByteArray& text, qsizetype at)
{
    int depth = 0;
    bool inString = false;
    for (qsizetype i = at; i < text.size(); ++i) {
        const char c = text.at(i);
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0)
                return -1;
            --depth;
        } else if (c == ',' && depth == 0) {
            return i + 1;
        }
    }
    return -1;
}

// The end of a value that is no string, object or array (a number or a literal): it ends where
// white space or punctuation does, so a missing comma after it does not swallow the next member.
qsizetype bareValueEnd(const QByteArray& text, qsizetype at)
{
    qsizetype i = at;
    while (i < text.size()) {
        const char c = text.at(i);
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == ',' || c == '}' || c == ']' || c == '"'
            || c == '{' || c == '[')
            break;
        ++i;
    }
    return i;
}

// The members of a top-level object that read on their own, when the whole text does not. A
// hand-edited file is mostly damaged by a missing comma or one mistyped value: reading goes on
// with the member after it, so only the member itself is lost.
QJsonObject readableMembers(const QByteArray& text)
{
    QJsonObject object;
    qsizetype at = skipSpace(text, 0);
    if (at >= text.size() || text.at(at) != '{')
        return object;
    ++at;
    while (true) {
        const qsizetype keyStart = skipSpace(text, at);
        if (keyStart >= text.size() || text.at(keyStart) == '}')
            return object;
        if (text.at(keyStart) != '"') {
            at = nextMember(text, keyStart);
            if (at < 0)
                return object;
            continue;
        }
        const qsizetype keyEnd = valueEnd(text, keyStart);
        if (keyEnd < 0)
            return object;
        at = skipSpace(text, keyEnd);
        if (at >= text.size() || text.at(at) != ':') {
            at = nextMember(text, at);
            if (at < 0)
                return object;
            continue;
        }
        const qsizetype valueStart = skipSpace(text, at + 1);
        const bool bare = valueStart < text.size() && text.at(valueStart) != '"' && text.at(valueStart) != '{'
            && text.at(valueStart) != '[';
        const qsizetype end = bare ? bareValueEnd(text, valueStart) : valueEnd(text, valueStart);
        if (end < 0)
            return object;
        const QJsonDocument one
            = QJsonDocument::fromJson(QByteArray("{") + text.mid(keyStart, end - keyStart) + QByteArray("}"));
        if (one.isObject()) {
            const QJsonObject part = one.object();
            for (auto it = part.begin(); it != part.end(); ++it)
                object.insert(it.key(), it.value());
        }
        at = skipSpace(text, end);
        if (at >= text.size() || text.at(at) == '}')
            return object;
        if (text.at(at) == ',') {
            ++at;
        } else if (text.at(at) != '"') {
            // Whatever follows the value up to the next member is part of the damage.
            at = nextMember(text, at);
            if (at < 0)
                return object;
        }
        // A '"' right after a value is the next member, its comma missing.
    }
}

} // namespace UserDefaultsLocal

struct UserDefaults::State {
    QString filePath;
    mutable QMutex mutex;
    QVariantMap values;

    // Where the last load kept a damaged file; none when the file read cleanly.
    std::optional<QString> damagedCopy;
    bool pendingRewrite = false;
    // Values stored without a write yet: newer than the file, so they outlive a reload.
    QVariantMap deferred;

    void load()
    {
        values.clear();
        damagedCopy.reset();
        QFile file(filePath);
        if (!file.exists())
            return;
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcPlatform) << "UserDefaults: settings file not readable:" << file.errorString();
            return;
        }
        const QByteArray bytes = file.readAll();
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        QJsonObject object;
        if (error.error == QJsonParseError::NoError && document.isObject()) {
            object = document.object();
        } else {
            // One bad value must not cost every setting: the keys that still read are kept, and
            // the damaged file is kept beside the new one rather than losing what the user had.
            object = UserDefaultsLocal::readableMembers(bytes);
            damagedCopy = keepDamaged(bytes);
            // The copy holds the old file: the store itself goes back to a clean file at once,
            // so the next start neither copies nor reports it again.
            pendingRewrite = damagedCopy.has_value();
            qCWarning(lcPlatform).noquote()
                << QStringLiteral("UserDefaults: settings file is damaged; kept as ")
                    + damagedCopy.value_or(QStringLiteral("(not kept)"));
        }
        for (auto it = object.begin(); it != object.end(); ++it) {
            QVariant value = fromJson(it.value());
            if (value.isValid())
                values.insert(it.key(), value);
        }
        for (auto it = deferred.cbegin(); it != deferred.cend(); ++it)
            values.insert(it.key(), it.value());
    }

    // A new copy next to the file, never replacing an earlier one: ".damaged", then ".2.damaged"…
    std::optional<QString> keepDamaged(const QByteArray& bytes) const
    {
        for (int number = 1; number < 1000; ++number) {
            const QString copy = number == 1
                ? filePath + QStringLiteral(".damaged")
                : filePath + QLatin1Char('.') + QString::number(number) + QStringLiteral(".damaged");
            const int result = AtomicFile::createNew(copy, bytes, AtomicFile::OwnerOnly);
            if (result == 0)
                return copy;
            if (result != EEXIST)
                return std::nullopt;
        }
        return std::nullopt;
    }

    void rewriteIfDamaged()
    {
        if (pendingRewrite)
            save();
        pendingRewrite = false;
    }

    bool save()
    {
        QJsonObject object;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            object.insert(it.key(), toJson(it.value()));
        const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
        if (!AtomicFile::write(filePath, bytes, AtomicFile::OwnerOnly)) {
            qCWarning(lcPlatform) << "UserDefaults: settings not written to" << filePath;
            return false;
        }
        deferred.clear();
        return true;
    }
};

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
        QMutexLocker inner(&store->d->mutex);
        // What is deferred belongs to the old file.
        if (!store->d->deferred.isEmpty())
            store->d->save();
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
    d->rewriteIfDamaged();
}

UserDefaults::~UserDefaults()
{
    flush();
}

QString UserDefaults::filePath() const
{
    QMutexLocker lock(&d->mutex);
    return d->filePath;
}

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
        d->values.insert(key, normalised(value));
        written = d->save();
        file = d->filePath;
    }
    noteWrite(written, file);
    return written;
}

bool UserDefaults::setObjectDeferred(const QString& key, const QVariant& value)
{
    if (kindOf(value) == Kind::Absent) {
        qCWarning(lcPlatform) << "UserDefaults: value of unsupported type for" << key;
        return false;
    }
    QMutexLocker lock(&d->mutex);
    const QVariant stored = normalised(value);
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
    noteWrite(written, file);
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
    noteWrite(written, file);
    return written;
}

void UserDefaults::setWriteFailureHandler(std::function<void(const QString& filePath)> handler)
{
    WriteFailures& failures = writeFailures();
    QMutexLocker lock(&failures.mutex);
    failures.handler = std::move(handler);
    failures.reported = false;
}

void UserDefaults::reload()
{
    QMutexLocker lock(&d->mutex);
    d->load();
    d->rewriteIfDamaged();
}

std::optional<QString> UserDefaults::damagedCopy() const
{
    QMutexLocker lock(&d->mutex);
    return d->damagedCopy;
}
