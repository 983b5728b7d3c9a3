#include "UserDefaultsState.h"

#include "Log.h"
#include "OutsideFile.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace {

QVariant fromJsonNumber(double number)
{
    // Integral numbers in the 53-bit exact range come back as integers; JSON cannot tell 3 from 3.0.
    if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9007199254740992.0)
        return QVariant::fromValue<qint64>(static_cast<qint64>(number));
    return number;
}

} // namespace

namespace UserDefaultsLocal {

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

} // namespace UserDefaultsLocal

void UserDefaults::State::load()
{
    values.clear();
    damagedCopy.reset();
    // The file is ours, but anything may stand at its name (a FIFO, a link to a device, a file
    // grown by a fault); the store then starts empty, and the next write puts a file there.
    std::variant<QByteArray, OutsideFile::Refusal> read
        = OutsideFile::read(filePath, UserDefaultsLocal::maxFileBytes);
    if (const auto* refusal = std::get_if<OutsideFile::Refusal>(&read)) {
        if (*refusal != OutsideFile::Refusal::missing)
            qCWarning(lcPlatform) << "UserDefaults: settings file not read, kind" << int(*refusal)
                                  << filePath;
        return;
    }
    const QByteArray bytes = std::move(std::get<QByteArray>(read));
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
        qCWarning(lcPlatform).noquote() << QStringLiteral("UserDefaults: settings file is damaged; kept as ")
                + damagedCopy.value_or(QStringLiteral("(not kept)"));
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
        QVariant value = UserDefaultsLocal::fromJson(it.value());
        if (value.isValid())
            values.insert(it.key(), value);
    }
    for (auto it = deferred.cbegin(); it != deferred.cend(); ++it)
        values.insert(it.key(), it.value());
}
