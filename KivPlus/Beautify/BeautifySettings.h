#pragma once

#include "KivKit/Formats/RawEnum.h"

#include <QByteArray>
#include <QString>

#include <optional>

class UserDefaults;

// A colour of sRGB components 0…1, without alpha.
struct RGBAColor {
    double r = 0;
    double g = 0;
    double b = 0;

    bool operator==(const RGBAColor&) const = default;
};

// How beautify frames a shot: the background, the padding around the shot, the canvas's aspect
// ratio, the shot's corner radius and its shadow. Kept as JSON in the stored default and in the
// decoration of every beautified document.
struct BeautifySettings {
    enum class Background { gradient, color, image, none };
    enum class Ratio { free, square, portrait, wide };

    Background background = Background::gradient;
    int gradient = 0;
    RGBAColor color = inkColor();
    std::optional<QString> imagePath;
    double paddingPt = 64;
    double corner = 12;
    // 0 none … 3 strong; values from outside are held to that range when read.
    int shadow = 2;
    Ratio ratio = Ratio::free;

    bool operator==(const BeautifySettings&) const = default;

    static BeautifySettings defaults() { return {}; }
    static RGBAColor inkColor();

    // The target width-to-height ratio; none for free.
    static std::optional<double> targetRatio(Ratio ratio);

    // Compact JSON; "imagePath" only when there is a path.
    QByteArray toJson() const;
    // Every member but "imagePath" is required and must be of its kind (an enumeration one of its
    // names); anything missing or wrong refuses the whole value.
    static std::optional<BeautifySettings> fromJson(const QByteArray& data);

    // The last settings chosen in any editor, or the defaults when none are stored or they do not
    // read.
    static BeautifySettings load(UserDefaults& store);
    static BeautifySettings load();
    void save(UserDefaults& store) const;
    void save() const;

    static inline const QString storeKey = QStringLiteral("KivPlus.beautify");
};

template <> struct RawCases<BeautifySettings::Background> {
    static constexpr std::array<std::pair<BeautifySettings::Background, const char*>, 4> table { {
        { BeautifySettings::Background::gradient, "gradient" },
        { BeautifySettings::Background::color, "color" },
        { BeautifySettings::Background::image, "image" },
        { BeautifySettings::Background::none, "none" },
    } };
};

template <> struct RawCases<BeautifySettings::Ratio> {
    static constexpr std::array<std::pair<BeautifySettings::Ratio, const char*>, 4> table { {
        { BeautifySettings::Ratio::free, "free" },
        { BeautifySettings::Ratio::square, "square" },
        { BeautifySettings::Ratio::portrait, "portrait" },
        { BeautifySettings::Ratio::wide, "wide" },
    } };
};
