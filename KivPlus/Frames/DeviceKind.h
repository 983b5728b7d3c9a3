#pragma once

#include "KivKit/Formats/RawEnum.h"
#include "KivKit/Shot/ShotContext.h"

#include <QList>
#include <QSize>
#include <QString>

#include <optional>

// The devices a shot can be framed in, in the order every list offers them.
enum class DeviceKind { phone61, phone67, android, tablet, laptop, browser };

template <> struct RawCases<DeviceKind> {
    static constexpr std::array<std::pair<DeviceKind, const char*>, 6> table { {
        { DeviceKind::phone61, "phone61" },
        { DeviceKind::phone67, "phone67" },
        { DeviceKind::android, "android" },
        { DeviceKind::tablet, "tablet" },
        { DeviceKind::laptop, "laptop" },
        { DeviceKind::browser, "browser" },
    } };
};

namespace DeviceKinds {

QList<DeviceKind> all();
QString displayName(DeviceKind kind);
// The screens the kind is known by, in pixels, portrait or as listed; none for the browser.
const QList<QSize>& knownSizes(DeviceKind kind);
// The device a shot most likely came from: an exact known screen (either orientation), then a web
// address in the context, then the aspect of the picture.
DeviceKind detect(const std::optional<ShotContext>& context, double width, double height);

} // namespace DeviceKinds
