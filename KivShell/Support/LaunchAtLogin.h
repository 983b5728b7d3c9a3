#pragma once

#include <QString>

// Opening Vantle when the user logs in, through the desktop's autostart entry
// ("$XDG_CONFIG_HOME/autostart/vantle.desktop"). The "general.launchAtLogin" setting mirrors
// whether the entry is in effect; the entry is the truth. Main thread.
namespace LaunchAtLogin {

// The environment variable the autostart entry sets on the process it starts, so that a launch
// at login can be told from one by hand.
inline constexpr char markerVariable[] = "VANTLE_LAUNCHED_AT_LOGIN";

// Whether the desktop starts Vantle at login: the user's entry when there is one (unless it is
// hidden or switched off), else a system-wide one.
bool isEnabled();
// Writes the entry's state into the setting when they differ; nothing when they agree.
void sync();
// Writes the entry (starting this program with the login marker) or takes it away, then mirrors
// the result into the setting. Returns whether Vantle starts at login afterwards. A failure is
// logged and otherwise silent: the answer shows the real state.
bool set(bool on);

// The program now lives at `program` (it was moved): a user entry in effect is written again for
// it, so that logging in still starts Vantle. Nothing happens without one. Whether that worked.
bool moveProgram(const QString& program);

// The user's autostart entry.
QString entryPath();
// The text of the entry for a program.
QByteArray entryText(const QString& program);

} // namespace LaunchAtLogin
