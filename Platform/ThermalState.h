#pragma once

#include <QString>

// How hot the machine runs, as the kernel's thermal zones tell it. Any thread.
namespace ThermalState {

// Some zone is at or past one of its passive, hot or critical trip points: the kernel throttles or
// is about to. False when the folder says nothing.
bool seriousOrCritical(const QString& folder = QStringLiteral("/sys/class/thermal"));

} // namespace ThermalState
