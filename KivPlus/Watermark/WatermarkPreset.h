#pragma once

#include "KivKit/Formats/RawEnum.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One named watermark: a short text, a logo or both, drawn as a badge at one of nine places or
// repeated diagonally over the whole image.
struct WatermarkPreset {
    enum class Content { text, logo, both };

    QString id;
    QString name;
    QString text;
    std::optional<QString> logoPath;
    Content content = Content::text;
    // 0 top left … 8 bottom right: row = anchor / 3, column = anchor % 3.
    int anchor = 8;
    // Badge height as a percentage of the image width; the base of the repeated font size.
    double sizePercent = 4.0;
    double opacity = 0.72;
    double marginPt = 12.0;
    bool autoColor = true;
    bool diagonal = false;

    // A fresh id (upper-case UUID text) and every other field at its default.
    WatermarkPreset(QString name, QString text);
    WatermarkPreset() = default;

    bool operator==(const WatermarkPreset&) const = default;

    QJsonObject toJson() const;
    // Every member but "logoPath" is required and of its kind; otherwise none.
    static std::optional<WatermarkPreset> fromJson(const QJsonObject& object);
    // The stored form: a JSON array of presets, read entry by entry: a preset that does not read
    // (a missing key, a wrong type, an unknown content) is left out and counted in `skipped`,
    // never filled up with defaults. None when the data is no JSON array at all.
    static QByteArray listToJson(const QList<WatermarkPreset>& presets);
    static std::optional<QList<WatermarkPreset>> listFromJson(
        const QByteArray& data, qsizetype* skipped = nullptr);

    // The second line of the preset's row in the panel, in the interface language.
    QString summary() const;
    // The name of a place on the 3 × 3 grid (the index clamped to 0…8), in the interface language.
    static QString anchorName(int anchor);

    // The three presets a new user starts with, named and worded in the interface language; the
    // first carries `fullName`.
    static QList<WatermarkPreset> builtIns(const QString& fullName);

    static QString newID();
};

template <> struct RawCases<WatermarkPreset::Content> {
    static constexpr std::array<std::pair<WatermarkPreset::Content, const char*>, 3> table { {
        { WatermarkPreset::Content::text, "text" },
        { WatermarkPreset::Content::logo, "logo" },
        { WatermarkPreset::Content::both, "both" },
    } };
};
