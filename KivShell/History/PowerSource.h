#pragma once

#include <QString>

// Whether the machine's power allows polite background work (text indexing): on mains power,
// or with the battery above 30 %.
namespace PowerSource {

QString defaultRoot(); // "/sys/class/power_supply"

// Reads the kernel's power-supply folder `root`. Any online mains or USB supply allows the work,
// whatever a battery says; otherwise the first system battery with a readable level decides
// (above 30 % strictly). No supply that decides (a desktop) allows it.
bool allowsBackgroundWork(const QString& root = defaultRoot());

} // namespace PowerSource
