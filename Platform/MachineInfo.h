#pragma once

#include <QByteArray>
#include <QString>

// Facts about the machine for the context of a capture. Each is read once per process.
namespace MachineInfo {

// Reads the system's facts from this os-release file from now on (empty: /etc/os-release, else
// /usr/lib/os-release).
void setOsReleasePath(const QString& path);

// The operating system's version as three numbers joined by "." ("12.0.0"), from VERSION_ID of
// os-release; "0.0.0" when the system names none.
QString osVersion();
// The computer's model name from the firmware tables (DMI product name); empty when unknown.
QString machineModel();

// The system's name for people ("Debian GNU/Linux"), from NAME of os-release; "Linux" when the
// system names none.
QString systemName();

// The system and its version for people ("Debian GNU/Linux 12 (bookworm)"): PRETTY_NAME of
// os-release, else NAME and VERSION_ID, else "Linux".
QString systemVersion();
QString prettyNameFromOsRelease(const QByteArray& osRelease);

// The three-number version of an os-release text.
QString versionFromOsRelease(const QByteArray& osRelease);
// NAME of an os-release text, unquoted; "Linux" when it is missing or empty.
QString nameFromOsRelease(const QByteArray& osRelease);

// The full name of the account the process runs as: the first comma-separated field of its user
// database comment (GECOS), else the login name; empty when the account is not in the database.
QString userFullName();
// The same rule over the two fields of an entry.
QString fullNameFromAccount(const QByteArray& gecos, const QByteArray& login);

} // namespace MachineInfo
