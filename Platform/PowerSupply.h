#pragma once

#include <QString>

// Where the machine takes its power from, as the kernel's power-supply class tells it. Any thread.
namespace PowerSupply {

// Runs from a battery now: no mains or USB supply is online and a battery discharges. False when
// the folder says nothing (a desktop, a container).
bool onBattery(const QString& folder = QStringLiteral("/sys/class/power_supply"));

} // namespace PowerSupply
