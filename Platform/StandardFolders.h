#pragma once

#include <QString>

#include <optional>

// Where the application's files live on this desktop (freedesktop base directories).
namespace StandardFolders {

// "$XDG_CONFIG_HOME/Vantle", created (0700) when missing.
QString configFolder();
// "$XDG_DATA_HOME/Vantle" with mode 0700, created when missing; none when it cannot be made.
std::optional<QString> dataFolder();
// "$XDG_CACHE_HOME/Vantle", created (0700) when missing.
QString cacheFolder();
// The user's Pictures folder (XDG user dirs), else the home folder + "/Pictures".
QString picturesFolder();
// The process's home folder ($HOME).
QString homeFolder();
// The home folder of the user database entry of the real user id, else homeFolder().
QString realHomeFolder();
// "$XDG_RUNTIME_DIR" when set and usable, else a private "run" folder in the cache folder.
QString runtimeFolder();

// Creates the folder (with parents) and sets it to owner-only access; false when that fails.
bool makePrivateFolder(const QString& path);

} // namespace StandardFolders
