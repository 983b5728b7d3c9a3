/*
 * Turns the beautify settings into JSON and back, and keeps the last chosen ones in the user
 * defaults under one key. Reading is all or nothing: fromJson collects every member first and
 * builds a value only when all of them are usable, so load returns either the complete stored
 * settings or the complete defaults, never a mixture. The overloads without a store use the
 * standard one.
 */
#include "KivPlus/Beautify/BeautifySettings.h"

#include "KivKit/UI/Theme.h"
#include "KivPlus/Shared/PlusJson.h"
#include "Platform/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

// Runs whenever settings are default-constructed, as it initialises the `color` member, so the
// default colour follows the theme's ink at that moment. The conversion to RGB comes first so that
// the components are read from an RGB colour.
RGBAColor BeautifySettings::inkColor()
{
    const QColor ink = Theme::nsInk().toRgb();
    return { ink.redF(), ink.greenF(), ink.blueF() };
}

std::optional<double> BeautifySettings::targetRatio(Ratio ratio)
{
    switch (ratio) {
    case Ratio::free:
        return std::nullopt;
    case Ratio::square:
        return 1.0;
    case Ratio::portrait:
        return 0.8;
    case Ratio::wide:
        return 16.0 / 9.0;
    }
    // Reached only by a value outside the enumeration, which is treated like free.
    return std::nullopt;
}

QByteArray BeautifySettings::toJson() const
{
    QJsonObject object {
        { QStringLiteral("background"), rawValue(background) },
        { QStringLiteral("gradient"), gradient },
        { QStringLiteral("color"),
            QJsonObject { { QStringLiteral("r"), color.r }, { QStringLiteral("g"), color.g },
                { QStringLiteral("b"), color.b } } },
        { QStringLiteral("paddingPt"), paddingPt },
        { QStringLiteral("corner"), corner },
        { QStringLiteral("shadow"), shadow },
        { QStringLiteral("ratio"), rawValue(ratio) },
    };
    // Written whatever the background is, so a chosen picture is remembered while a gradient or
    // colour is in use.
    if (imagePath)
        object.insert(QStringLiteral("imagePath"), *imagePath);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<BeautifySettings> BeautifySettings::fromJson(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue colorValue = object.value(QStringLiteral("color"));
    if (!colorValue.isObject())
        return std::nullopt;
    const QJsonObject colorObject = colorValue.toObject();
    const auto background = PlusJson::raw<Background>(object, QStringLiteral("background"));
    const auto gradient = PlusJson::integer(object, QStringLiteral("gradient"));
    const auto r = PlusJson::number(colorObject, QStringLiteral("r"));
    const auto g = PlusJson::number(colorObject, QStringLiteral("g"));
    const auto b = PlusJson::number(colorObject, QStringLiteral("b"));
    const auto padding = PlusJson::number(object, QStringLiteral("paddingPt"));
    const auto corner = PlusJson::number(object, QStringLiteral("corner"));
    const auto shadow = PlusJson::integer(object, QStringLiteral("shadow"));
    const auto ratio = PlusJson::raw<Ratio>(object, QStringLiteral("ratio"));
    if (!background || !gradient || !r || !g || !b || !padding || !corner || !shadow || !ratio)
        return std::nullopt;
    // The one optional member: a missing or null path means no picture, while another kind, such
    // as a number, refuses the whole value.
    std::optional<QString> imagePath;
    const QJsonValue path = object.value(QStringLiteral("imagePath"));
    if (path.isString())
        imagePath = path.toString();
    else if (!path.isUndefined() && !path.isNull())
        return std::nullopt;
    BeautifySettings settings;
    settings.background = *background;
    // Taken over as read; the renderer clamps the preset number and the colour components when it
    // draws them.
    settings.gradient = *gradient;
    settings.color = { *r, *g, *b };
    settings.imagePath = imagePath;
    settings.paddingPt = *padding;
    settings.corner = *corner;
    // The level indexes the shadow tables; a stored or crafted value outside them is held to them.
    settings.shadow = std::clamp(*shadow, 0, 3);
    settings.ratio = *ratio;
    return settings;
}

BeautifySettings BeautifySettings::load(UserDefaults& store)
{
    const std::optional<QByteArray> data = store.dataValue(storeKey);
    if (!data)
        return defaults();
    // Data that does not parse gives the defaults without overwriting what is stored.
    return fromJson(*data).value_or(defaults());
}

BeautifySettings BeautifySettings::load()
{
    return load(UserDefaults::standard());
}

void BeautifySettings::save(UserDefaults& store) const
{
    store.setData(storeKey, toJson());
}

void BeautifySettings::save() const
{
    save(UserDefaults::standard());
}
