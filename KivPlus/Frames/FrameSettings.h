#pragma once

#include "KivKit/Formats/RawEnum.h"
#include "KivPlus/Frames/DeviceKind.h"
#include "KivPlus/Frames/StoreSize.h"

#include <QByteArray>
#include <QString>

#include <optional>

class UserDefaults;

// One device, or three side by side.
enum class FrameLayout { single, trio };

template <> struct RawCases<FrameLayout> {
    static constexpr std::array<std::pair<FrameLayout, const char*>, 2> table { {
        { FrameLayout::single, "single" },
        { FrameLayout::trio, "trio" },
    } };
};

// The device-frames tool's settings, stored whole as JSON under one key. A stored value that is
// missing, damaged or lacks any member reads as the defaults, field for field.
struct FrameSettings {
    DeviceKind device = DeviceKind::phone61;
    bool autoDevice = true; // the detected kind replaces `device` when the tool opens
    FrameLayout layout = FrameLayout::single;
    bool bleed = false; // the devices run off an edge of the image
    int gradient = 0; // a background preset's position, clamped where it is used
    QString title; // no headline when only spaces and tabs
    bool titleOnTop = true;
    StoreSize output = StoreSize::fit;

    static inline const QString storeKey = QStringLiteral("KivPlus.frames.v2");

    bool operator==(const FrameSettings&) const = default;

    // Whether the title makes a headline: something left once spaces and tabs are trimmed (line
    // breaks count).
    bool hasHeadline() const;

    QByteArray toJson() const;
    static std::optional<FrameSettings> fromJson(const QByteArray& data);

    static FrameSettings load(UserDefaults& store);
    static FrameSettings load();
    void save(UserDefaults& store) const;
    void save() const;
};
