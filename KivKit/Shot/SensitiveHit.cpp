/*
 * Compares scanner findings and converts them to and from JSON, using the rectangle helpers of the
 * recognised lines, so both share one rectangle format and one exact notion of equality.
 */
#include "KivKit/Shot/SensitiveHit.h"

#include "KivKit/Shot/RecognizedLine.h"

bool SensitiveHit::operator==(const SensitiveHit& other) const
{
    return kind == other.kind && text == other.text && rectsExactlyEqual(rect, other.rect);
}

QJsonObject SensitiveHit::toJson() const
{
    return QJsonObject {
        { QStringLiteral("kind"), rawValue(kind) },
        { QStringLiteral("text"), text },
        { QStringLiteral("rect"), rectToJson(rect) },
    };
}

std::optional<SensitiveHit> SensitiveHit::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto kind = rawFromJson<Kind>(object.value(QStringLiteral("kind")));
    const QJsonValue text = object.value(QStringLiteral("text"));
    const auto rect = rectFromJson(object.value(QStringLiteral("rect")));
    if (!kind || !text.isString() || !rect)
        return std::nullopt;
    // Filled by position, so the order must stay that of the struct's members: kind, text, rect.
    return SensitiveHit { *kind, text.toString(), *rect };
}
