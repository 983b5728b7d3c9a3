#pragma once

#include <QByteArray>
#include <QString>

// Facts about the machine for the context of a capture. Each is read once per process.
namespace MachineInfo {

// The operating system's version as three numbers joined by "." ("12.0.0"), from VERSION_ID of
// os-release; "0.0.0" when the system names none.
QString osVersion();
// The computer's model name from the firmware tables (DMI product name); empty when unknown.
QString machineModel();

// The three-number version of an os-release text.
QString versionFromOsRelease(const QByteArray& osRelease);

} // namespace MachineInfo
