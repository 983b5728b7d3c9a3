#pragma once

// The store's state and the JSON conversions, shared by its source files. Not for other code.
#include "UserDefaults.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace UserDefaultsLocal {

// Data and dates have no JSON type of their own: they are written as one-member tagged objects.
inline const QString dataTag = QStringLiteral("$data");
inline const QString dateTag = QStringLiteral("$date");
// Far above what the program's own settings take (some kilobytes): a larger file is not ours.
inline constexpr qint64 maxFileBytes = 16LL * 1024 * 1024;

QJsonValue toJson(const QVariant& value);
QVariant fromJson(const QJsonValue& value);
QVariant normalised(const QVariant& value);
QJsonObject readableMembers(const QByteArray& text);
// After a write (outside the store's lock): the first failure after a success is reported.
void noteWrite(bool written, const QString& filePath);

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

    void load();
    // A new copy next to the file, never replacing an earlier one: ".damaged", then ".2.damaged"…
    std::optional<QString> keepDamaged(const QByteArray& bytes) const;
    void rewriteIfDamaged();
    bool save();
};
