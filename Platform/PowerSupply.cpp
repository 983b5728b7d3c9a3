/*
 * Scans the supply folders once and answers from the small attribute files in them. An online
 * mains or USB supply settles the answer at once, while a discharging battery is only remembered
 * until the listing ends, so the order of the entries does not matter.
 */
#include "PowerSupply.h"

#include <QDir>
#include <QFile>

namespace PowerSupplyLocal {

QByteArray attribute(const QString& supply, const char* name)
{
    QFile file(supply + QLatin1Char('/') + QLatin1String(name));
    // An attribute that cannot be opened becomes an empty value, which matches none of the
    // comparisons in onBattery.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(64).trimmed();
}

} // namespace PowerSupplyLocal

namespace PowerSupply {

bool onBattery(const QString& folder)
{
    using PowerSupplyLocal::attribute;
    bool discharging = false;
    const QDir supplies(folder);
    for (const QString& name : supplies.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const QString supply = supplies.filePath(name);
        const QByteArray type = attribute(supply, "type");
        // A peripheral's battery (a mouse, a headset) says nothing about the machine.
        if (attribute(supply, "scope") == "Device")
            continue;
        if (type == "Battery") {
            discharging = discharging || attribute(supply, "status") == "Discharging";
        } else if (type == "Mains" || type.startsWith("USB")) {
            if (attribute(supply, "online") == "1")
                return false;
        }
    }
    return discharging;
}

} // namespace PowerSupply
