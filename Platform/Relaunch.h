#pragma once

#include <QString>

// Starting a program once this process has ended (a moved copy, "Quit & reopen"): one detached
// shell waits until the process is gone, then starts the program in its place.
namespace Relaunch {

// The helper's script. The process id and the program are its positional arguments ($1, $2),
// never spliced into the text, so no path can change the command.
inline constexpr char script[]
    = "while /bin/kill -0 \"$1\" 2>/dev/null; do /bin/sleep 0.2; done; exec \"$2\"";

// Starts the helper for process `pid` and `program`; whether it started.
[[nodiscard]] bool startAfterExit(qint64 pid, const QString& program);
// The same for this process.
[[nodiscard]] bool startAfterThisProcess(const QString& program);

} // namespace Relaunch
