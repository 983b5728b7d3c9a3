/*
 * Lists the device kinds with their names and known screen sizes, and guesses the kind that fits a
 * screenshot. detect walks the kinds in the order all() gives and looks for an exact size, then
 * considers the page address, then falls back to the proportions.
 */
#include "KivPlus/Frames/DeviceKind.h"

#include "KivKit/Language/Lang.h"

#include <map>

QList<DeviceKind> DeviceKinds::all()
{
    QList<DeviceKind> kinds;
    for (const auto& [kind, raw] : RawCases<DeviceKind>::table)
        kinds << kind;
    return kinds;
}

QString DeviceKinds::displayName(DeviceKind kind)
{
    const auto pick = [](const char* en, const char* vi) {
        return Lang::pick(QString::fromUtf8(en), QString::fromUtf8(vi));
    };
    switch (kind) {
    case DeviceKind::phone61:
        return pick("Phone 6.1″ (15 / 16 Pro size)", "Điện thoại 6,1 inch (cỡ 15 / 16 Pro)");
    case DeviceKind::phone67:
        return pick("Phone 6.7″ (Pro Max size)", "Điện thoại 6,7 inch (cỡ Pro Max)");
    case DeviceKind::android:
        return pick("Android phone", "Điện thoại Android");
    case DeviceKind::tablet:
        return pick("Tablet 11–13″", "Máy tính bảng 11–13 inch");
    case DeviceKind::laptop:
        return pick("Laptop 14–16″ with notch", "Laptop 14–16 inch có tai thỏ");
    case DeviceKind::browser:
        return pick("Browser window", "Cửa sổ trình duyệt");
    }
    return {};
}

// Each kind needs an entry, even an empty one, because at() throws for a missing key and detect
// asks for the kinds in turn. The reference stays valid since the table is static.
const QList<QSize>& DeviceKinds::knownSizes(DeviceKind kind)
{
    // Made once, thread-safely, on first use.
    static const std::map<DeviceKind, QList<QSize>> table {
        { DeviceKind::phone61, { { 1179, 2556 }, { 1206, 2622 }, { 1170, 2532 } } },
        { DeviceKind::phone67, { { 1290, 2796 }, { 1320, 2868 }, { 1284, 2778 } } },
        { DeviceKind::android, { { 1080, 2400 }, { 1080, 2340 }, { 1440, 3120 }, { 1080, 1920 } } },
        { DeviceKind::tablet,
            { { 2048, 2732 }, { 2064, 2752 }, { 1668, 2388 }, { 1640, 2360 }, { 1488, 2266 } } },
        { DeviceKind::laptop,
            { { 3024, 1964 }, { 3456, 2234 }, { 2560, 1664 }, { 2880, 1864 }, { 2940, 1912 }, { 1512, 982 },
                { 1728, 1117 }, { 1470, 956 } } },
        { DeviceKind::browser, {} },
    };
    return table.at(kind);
}

DeviceKind DeviceKinds::detect(const std::optional<ShotContext>& context, double width, double height)
{
    for (const DeviceKind kind : all()) {
        for (const QSize& size : knownSizes(kind)) {
            const double w = size.width();
            const double h = size.height();
            // Both orientations count, so the table holds one of them. One pixel off is no match:
            // 1179 × 2555 goes on to the later tests, and without an address its ratio of 2.17
            // gives phone61.
            if ((width == w && height == h) || (width == h && height == w))
                return kind;
        }
    }
    if (context && context->url && !context->url->isEmpty())
        return DeviceKind::browser;
    // Ratios in double, so that 1000 × 840 is exactly 0.84 and falls outside the tablet band.
    const double r = width >= 1 ? height / width : height;
    // This band must come before the 1.7 test, which would also accept it.
    if (r > 2.1 && r < 2.2)
        return width >= 1260 ? DeviceKind::phone67 : DeviceKind::phone61;
    if (r >= 1.7)
        return DeviceKind::android;
    // Ratios from 1.2 up to 1.7 land here, as do landscape ones such as 2000 × 1500 (0.75).
    if (r >= 1.2 || (r > 0.7 && r < 0.84))
        return DeviceKind::tablet;
    if (r > 0.6 && r < 0.67)
        return DeviceKind::laptop;
    // Takes what no band claims, for example 1920 × 1080 (0.5625) or a square.
    return DeviceKind::browser;
}
