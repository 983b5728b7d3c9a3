#pragma once

#include "KivKit/Formats/RawEnum.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// Strict reading of the extra tools' stored JSON: a member is read only when it is present and of
// exactly the expected kind (an integer is a number without a fraction that fits an int), so a
// caller can refuse the whole value the moment one member is missing or wrong.
namespace PlusJson {

std::optional<int> integer(const QJsonObject& object, const QString& key);
std::optional<double> number(const QJsonObject& object, const QString& key);
std::optional<bool> boolean(const QJsonObject& object, const QString& key);
std::optional<QString> string(const QJsonObject& object, const QString& key);

template <RawEnum E> std::optional<E> raw(const QJsonObject& object, const QString& key)
{
    const std::optional<QString> text = string(object, key);
    return text ? fromRaw<E>(*text) : std::nullopt;
}

} // namespace PlusJson
