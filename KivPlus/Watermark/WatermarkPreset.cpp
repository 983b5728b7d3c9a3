/*
 * Turns presets into JSON and back, and supplies their ids, place names, summary lines and the
 * starting set. Reading is strict for a single preset but lenient for a list: `fromJson` refuses
 * an incomplete preset, while `listFromJson` drops it, counts it and keeps the others. Numbers are
 * read without a range test, which is why `anchorName` and `summary` clamp what they are given.
 */
#include "KivPlus/Watermark/WatermarkPreset.h"

#include "KivKit/Language/Lang.h"
#include "KivPlus/Shared/PlusJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <algorithm>
#include <cmath>

// Each preset made this way gets a new id; `fromJson` puts the stored one in its place.
WatermarkPreset::WatermarkPreset(QString name, QString text)
    : id(newID())
    , name(std::move(name))
    , text(std::move(text))
{ }

QString WatermarkPreset::newID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QJsonObject WatermarkPreset::toJson() const
{
    QJsonObject object {
        { QStringLiteral("id"), id },
        { QStringLiteral("name"), name },
        { QStringLiteral("text"), text },
        { QStringLiteral("content"), rawValue(content) },
        { QStringLiteral("anchor"), anchor },
        { QStringLiteral("sizePercent"), sizePercent },
        { QStringLiteral("opacity"), opacity },
        { QStringLiteral("marginPt"), marginPt },
        { QStringLiteral("autoColor"), autoColor },
        { QStringLiteral("diagonal"), diagonal },
    };
    // The path is the one optional key, left out when the preset has no logo. The ten above are
    // written every time because `fromJson` requires them.
    if (logoPath)
        object.insert(QStringLiteral("logoPath"), *logoPath);
    return object;
}

std::optional<WatermarkPreset> WatermarkPreset::fromJson(const QJsonObject& object)
{
    using namespace PlusJson;
    const auto id = string(object, QStringLiteral("id"));
    const auto name = string(object, QStringLiteral("name"));
    const auto text = string(object, QStringLiteral("text"));
    const auto content = raw<Content>(object, QStringLiteral("content"));
    const auto anchor = integer(object, QStringLiteral("anchor"));
    const auto size = number(object, QStringLiteral("sizePercent"));
    const auto opacity = number(object, QStringLiteral("opacity"));
    const auto margin = number(object, QStringLiteral("marginPt"));
    const auto autoColor = boolean(object, QStringLiteral("autoColor"));
    const auto diagonal = boolean(object, QStringLiteral("diagonal"));
    if (!id || !name || !text || !content || !anchor || !size || !opacity || !margin || !autoColor
        || !diagonal)
        return std::nullopt;
    std::optional<QString> logoPath;
    // A missing or null path means no logo, but a value of another type makes the whole preset
    // unreadable.
    const QJsonValue logo = object.value(QStringLiteral("logoPath"));
    if (logo.isString())
        logoPath = logo.toString();
    else if (!logo.isUndefined() && !logo.isNull())
        return std::nullopt;
    WatermarkPreset preset;
    preset.id = *id;
    preset.name = *name;
    preset.text = *text;
    preset.logoPath = logoPath;
    preset.content = *content;
    preset.anchor = *anchor;
    preset.sizePercent = *size;
    preset.opacity = *opacity;
    preset.marginPt = *margin;
    preset.autoColor = *autoColor;
    preset.diagonal = *diagonal;
    return preset;
}

QByteArray WatermarkPreset::listToJson(const QList<WatermarkPreset>& presets)
{
    QJsonArray array;
    for (const WatermarkPreset& preset : presets)
        array.append(preset.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// None means that the data is not a JSON array at all. An array with one good preset and the
// number 5 gives a list of one, with `skipped` at 1.
std::optional<QList<WatermarkPreset>> WatermarkPreset::listFromJson(
    const QByteArray& data, qsizetype* skipped)
{
    // Set before parsing, so the caller's counter has a value even when none is returned.
    if (skipped)
        *skipped = 0;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<WatermarkPreset> presets;
    for (const QJsonValue& value : document.array()) {
        std::optional<WatermarkPreset> preset;
        if (value.isObject())
            preset = fromJson(value.toObject());
        if (preset)
            presets.append(*preset);
        else if (skipped)
            ++*skipped;
    }
    return presets;
}

QString WatermarkPreset::anchorName(int anchor)
{
    static const std::array<std::pair<const char*, const char*>, 9> names { {
        { "top left", "góc trên trái" },
        { "top", "giữa trên" },
        { "top right", "góc trên phải" },
        { "left", "giữa trái" },
        { "centre", "chính giữa" },
        { "right", "giữa phải" },
        { "bottom left", "góc dưới trái" },
        { "bottom", "giữa dưới" },
        { "bottom right", "góc dưới phải" },
    } };
    // The clamp keeps the index inside the table: 12 gives the name of place 8, "bottom right".
    // The table has the same row-by-row order as the position grid.
    const auto& [en, vi] = names[static_cast<size_t>(std::clamp(anchor, 0, 8))];
    return Lang::pick(QString::fromUtf8(en), QString::fromUtf8(vi));
}

QString WatermarkPreset::summary() const
{
    // A diagonal repeat covers the image, so the line gives its opacity instead of text and place:
    // 0.18 becomes "18 %", and anything above 1 shows as 100.
    if (diagonal) {
        return Lang::pick(QStringLiteral("Diagonal repeat, "), QStringLiteral("Lặp chéo toàn ảnh, "))
            + QString::number(static_cast<long long>(std::round(std::clamp(opacity, 0.0, 1.0) * 100)))
            + QStringLiteral(" %");
    }
    QStringList parts;
    // An empty text is left out altogether, so the line does not start with a separator.
    if (!text.isEmpty())
        parts << text;
    parts << anchorName(anchor);
    return parts.join(QStringLiteral(" · "));
}

// Names and texts are picked in the language of the moment and become plain preset data, so a
// later language change does not translate them.
QList<WatermarkPreset> WatermarkPreset::builtIns(const QString& fullName)
{
    WatermarkPreset personal(Lang::pick(QStringLiteral("Personal"), QStringLiteral("Cá nhân")), fullName);
    WatermarkPreset company(Lang::pick(QStringLiteral("Company"), QStringLiteral("Công ty")),
        Lang::pick(QStringLiteral("INTERNAL"), QStringLiteral("NỘI BỘ")));
    // Place 6 is the bottom left: row 2, column 0.
    company.anchor = 6;
    WatermarkPreset confidential(Lang::pick(QStringLiteral("Confidential"), QStringLiteral("Tài liệu mật")),
        Lang::pick(QStringLiteral("CONFIDENTIAL"), QStringLiteral("MẬT")));
    confidential.diagonal = true;
    // With these two values `summary` reads "Diagonal repeat, 18 %" in English.
    confidential.opacity = 0.18;
    return { personal, company, confidential };
}
