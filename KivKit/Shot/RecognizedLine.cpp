/*
 * Turns recognised lines and their rectangles into JSON and back, and compares them exactly.
 * Reading is all or nothing: a wrong type or array length anywhere yields no value, so a caller
 * never gets a half-filled line. The rectangle functions are shared, and a line delegates its
 * rectangle to them in both directions.
 */
#include "KivKit/Shot/RecognizedLine.h"

#include <QJsonArray>

QJsonValue rectToJson(const QRectF& rect)
{
    return QJsonArray { QJsonArray { rect.x(), rect.y() }, QJsonArray { rect.width(), rect.height() } };
}

std::optional<QRectF> rectFromJson(const QJsonValue& value)
{
    // Each half must be an array of exactly two numbers: [10, 20] gives the pair (10, 20), while
    // [10] or [10, "20"] gives none.
    const auto pair = [](const QJsonValue& item) -> std::optional<std::pair<double, double>> {
        if (!item.isArray())
            return std::nullopt;
        const QJsonArray array = item.toArray();
        if (array.size() != 2 || !array.at(0).isDouble() || !array.at(1).isDouble())
            return std::nullopt;
        return std::pair { array.at(0).toDouble(), array.at(1).toDouble() };
    };
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    if (array.size() != 2)
        return std::nullopt;
    const auto origin = pair(array.at(0));
    const auto size = pair(array.at(1));
    if (!origin || !size)
        return std::nullopt;
    return QRectF(origin->first, origin->second, size->first, size->second);
}

bool rectsExactlyEqual(const QRectF& a, const QRectF& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

bool RecognizedLine::operator==(const RecognizedLine& other) const
{
    // Comparing words recurses into this operator for each part; an absent list differs from an
    // empty one.
    return text == other.text && rectsExactlyEqual(rect, other.rect) && confidence == other.confidence
        && words == other.words;
}

QJsonObject RecognizedLine::toJson() const
{
    // Widening the float to double is exact, so narrowing it again in fromJson restores the same
    // confidence.
    return QJsonObject {
        { QStringLiteral("text"), text },
        { QStringLiteral("rect"), rectToJson(rect) },
        { QStringLiteral("confidence"), static_cast<double>(confidence) },
    };
}

std::optional<RecognizedLine> RecognizedLine::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue text = object.value(QStringLiteral("text"));
    const QJsonValue confidence = object.value(QStringLiteral("confidence"));
    const auto rect = rectFromJson(object.value(QStringLiteral("rect")));
    if (!text.isString() || !confidence.isDouble() || !rect)
        return std::nullopt;
    RecognizedLine line;
    line.text = text.toString();
    line.rect = *rect;
    line.confidence = static_cast<float>(confidence.toDouble());
    return line;
}
