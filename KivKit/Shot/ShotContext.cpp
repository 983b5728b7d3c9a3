/*
 * Converts a shot's context to and from JSON by walking one table that pairs each JSON name with a
 * pointer to its field, so writing and reading use the same names.
 */
#include "KivKit/Shot/ShotContext.h"

#include <array>

namespace {

// The nine fields with their JSON names, in declaration order.
using Field = std::optional<QString> ShotContext::*;
struct Member {
    const char* name;
    Field field;
};
// A new field needs a row here and a larger count, or neither direction carries it.
constexpr std::array<Member, 9> members { {
    { "appName", &ShotContext::appName },
    { "appVersion", &ShotContext::appVersion },
    { "bundleID", &ShotContext::bundleID },
    { "windowTitle", &ShotContext::windowTitle },
    { "url", &ShotContext::url },
    { "osVersion", &ShotContext::osVersion },
    { "machineModel", &ShotContext::machineModel },
    { "screenResolution", &ShotContext::screenResolution },
    { "note", &ShotContext::note },
} };

} // namespace

QJsonObject ShotContext::toJson() const
{
    QJsonObject object;
    for (const Member& member : members) {
        // Tests presence, not content: an empty but present string is still written.
        if (const auto& value = this->*member.field)
            object.insert(QLatin1String(member.name), *value);
    }
    return object;
}

std::optional<ShotContext> ShotContext::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    ShotContext context;
    for (const Member& member : members) {
        const QJsonValue item = object.value(QLatin1String(member.name));
        if (item.isUndefined() || item.isNull())
            continue;
        // Fields already read are discarded with the local context, so no partial result escapes.
        if (!item.isString())
            return std::nullopt;
        context.*member.field = item.toString();
    }
    return context;
}
