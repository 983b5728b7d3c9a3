#pragma once

#include <QString>

// Where the process runs.
namespace Distribution {

// The override when one is set; otherwise whether the process runs in a sandbox (the environment
// holds "APP_SANDBOX_CONTAINER_ID", or it runs inside Flatpak). Read afresh on every call. Any thread.
bool isSandboxed();
// Sets the override; the launch sequence sets it to false before other threads start asking.
void setSandboxed(bool sandboxed);
// The home folder of the current real user's account entry (also inside a sandbox, where $HOME is
// the container's), else the process's home folder.
QString realHomeDirectory();

} // namespace Distribution
