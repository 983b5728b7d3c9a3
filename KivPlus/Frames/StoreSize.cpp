/*
 * Lists the export sizes with their pixels and labels. The renderer takes its canvas from
 * pixels(), where no value means that the canvas follows the devices.
 */
#include "KivPlus/Frames/StoreSize.h"

#include "KivKit/Language/Lang.h"

QList<StoreSize> StoreSizes::all()
{
    QList<StoreSize> sizes;
    // The table's order is the order of the list, and a case left out of the table would not be
    // offered.
    for (const auto& [size, raw] : RawCases<StoreSize>::table)
        sizes << size;
    return sizes;
}

std::optional<QSize> StoreSizes::pixels(StoreSize size)
{
    // Values outside the enum fall through to the end and count as "fit".
    switch (size) {
    case StoreSize::fit:
        return std::nullopt;
    case StoreSize::appStorePhone:
        return QSize(1290, 2796);
    case StoreSize::appStorePhone61:
        return QSize(1179, 2556);
    case StoreSize::appStorePad:
        return QSize(2048, 2732);
    case StoreSize::playPhone:
        return QSize(1080, 1920);
    case StoreSize::playFeature:
        return QSize(1024, 500);
    }
    return std::nullopt;
}

// The numbers in the labels are written out by hand and must change together with pixels().
QString StoreSizes::label(StoreSize size)
{
    switch (size) {
    case StoreSize::fit:
        return Lang::pick(QStringLiteral("Fit to the device"), QStringLiteral("Vừa khung máy"));
    case StoreSize::appStorePhone:
        return QStringLiteral("App Store 6,7″ · 1290 × 2796");
    case StoreSize::appStorePhone61:
        return QStringLiteral("App Store 6,1″ · 1179 × 2556");
    case StoreSize::appStorePad:
        return QStringLiteral("App Store iPad · 2048 × 2732");
    case StoreSize::playPhone:
        return QStringLiteral("Google Play · 1080 × 1920");
    case StoreSize::playFeature:
        return QStringLiteral("Play feature · 1024 × 500");
    }
    return {};
}
