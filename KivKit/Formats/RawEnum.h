#pragma once

#include <QJsonValue>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <utility>

// Enumerations that are stored or sent as text keep one table of (case, stored value) pairs in
// declaration order, by specialising RawCases:
//
//   template <> struct RawCases<ThenAction> {
//       static constexpr std::array<std::pair<ThenAction, const char*>, 6> table { { … } };
//   };
//
// The stored value of a case is its name; reading matches the text exactly (letter case too).
template <typename E> struct RawCases;

template <typename E>
concept RawEnum = requires
{
    RawCases<E>::table;
};

template <RawEnum E> QString rawValue(E value)
{
    for (const auto& [item, text] : RawCases<E>::table) {
        if (item == value)
            return QLatin1String(text);
    }
    return {};
}

template <RawEnum E> std::optional<E> fromRaw(QStringView text)
{
    for (const auto& [item, raw] : RawCases<E>::table) {
        if (text == QLatin1String(raw))
            return item;
    }
    return std::nullopt;
}

template <RawEnum E> std::optional<E> fromRaw(QLatin1String text)
{
    for (const auto& [item, raw] : RawCases<E>::table) {
        if (text == QLatin1String(raw))
            return item;
    }
    return std::nullopt;
}

// In JSON an enumeration is a single string holding its stored value; anything else is refused.
template <RawEnum E> QJsonValue rawToJson(E value)
{
    return QJsonValue(rawValue(value));
}

template <RawEnum E> std::optional<E> rawFromJson(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return fromRaw<E>(value.toString());
}

// Every case, in declaration order.
template <RawEnum E> QList<E> allCases()
{
    QList<E> cases;
    cases.reserve(static_cast<qsizetype>(RawCases<E>::table.size()));
    for (const auto& entry : RawCases<E>::table)
        cases.append(entry.first);
    return cases;
}
