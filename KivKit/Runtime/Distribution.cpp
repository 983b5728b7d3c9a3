/*
 * Decides whether the process counts as sandboxed: an atomic override wins, and without one an
 * environment variable or Flatpak's marker file is enough; the home folder lookup is passed on to
 * StandardFolders.
 */
#include "KivKit/Runtime/Distribution.h"

#include "Platform/StandardFolders.h"

#include <QFileInfo>

#include <atomic>

namespace {

// -1: no override; 0 or 1: the override.
std::atomic<int> sandboxOverride { -1 };

} // namespace

namespace Distribution {

bool isSandboxed()
{
    if (const int forced = sandboxOverride.load(); forced >= 0)
        return forced == 1;
    return qEnvironmentVariableIsSet("APP_SANDBOX_CONTAINER_ID")
        || QFileInfo::exists(QStringLiteral("/.flatpak-info"));
}

void setSandboxed(bool sandboxed)
{
    sandboxOverride.store(sandboxed ? 1 : 0);
}

QString realHomeDirectory()
{
    return StandardFolders::realHomeFolder();
}

} // namespace Distribution
