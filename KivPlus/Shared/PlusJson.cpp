/*
 * Reads typed members from a JSON object and gives nothing when the type does not match. integer
 * builds on number, so it also refuses non-finite values.
 */
#include "KivPlus/Shared/PlusJson.h"

#include <cmath>
#include <limits>

namespace PlusJson {

std::optional<int> integer(const QJsonObject& object, const QString& key)
{
    const std::optional<double> value = number(object, key);
    // The range is tested while the value is still a double, since casting one that does not fit
    // is undefined: 3.0 passes, 3.5 and 3000000000 do not.
    if (!value || std::floor(*value) != *value || *value < std::numeric_limits<int>::min()
        || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*value);
}

std::optional<double> number(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    // A missing key yields an undefined value, which fails the type test.
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

std::optional<bool> boolean(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
}

std::optional<QString> string(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace PlusJson
