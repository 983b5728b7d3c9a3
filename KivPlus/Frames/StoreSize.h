#pragma once

#include "KivKit/Formats/RawEnum.h"

#include <QList>
#include <QSize>
#include <QString>

#include <optional>

// The size of an exported store image: fitted to the devices, or one of the stores' screenshot
// sizes.
enum class StoreSize { fit, appStorePhone, appStorePhone61, appStorePad, playPhone, playFeature };

template <> struct RawCases<StoreSize> {
    static constexpr std::array<std::pair<StoreSize, const char*>, 6> table { {
        { StoreSize::fit, "fit" },
        { StoreSize::appStorePhone, "appStorePhone" },
        { StoreSize::appStorePhone61, "appStorePhone61" },
        { StoreSize::appStorePad, "appStorePad" },
        { StoreSize::playPhone, "playPhone" },
        { StoreSize::playFeature, "playFeature" },
    } };
};

namespace StoreSizes {

QList<StoreSize> all();
// The exact pixels of a store size; none for `fit`, which follows the devices.
std::optional<QSize> pixels(StoreSize size);
QString label(StoreSize size);

} // namespace StoreSizes
